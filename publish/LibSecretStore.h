#pragma once

#include "publish/SecretStore.h"

#include <optional>

// The desktop's secret store (Secret Service on the D-Bus session bus,
// through libsecret). Without a session bus, or when no Secret Service owns
// or can be started for its name, the store reports itself unavailable
// within `probeMs` and never starts a bus of its own. Every operation gives
// up after `operationMs` (an unlock prompt may need the user).
class LibSecretStore : public SecretStore {
public:
    explicit LibSecretStore(int probeMs = 2000, int operationMs = 60000)
        : FProbeMs(probeMs), FOperationMs(operationMs) {}

    bool IsAvailable() override;
    Result Lookup(const SecretKey& key, SecretText& password) override;
    Result Save(const SecretKey& key, const LString& label, const SecretText& password) override;
    Result Remove(const SecretKey& key) override;

private:
    bool Probe();
    bool KeepProcessWhenBusCloses();

    int FProbeMs;
    int FOperationMs;
    std::optional<bool> FAvailable;
};
