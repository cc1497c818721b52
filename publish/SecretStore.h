#pragma once

#include "base/LString.h"
#include "common/SecretText.h"

// Kept FTP passwords, keyed by server, port and user.
struct SecretKey {
    LString Server;
    int Port = 21;
    LString User;
};

class SecretStore {
public:
    enum class Result { Ok, NotFound, Unavailable, Failed };

    virtual ~SecretStore() = default;
    // Whether a store answers; decided quickly and remembered.
    virtual bool IsAvailable() = 0;
    virtual Result Lookup(const SecretKey& key, SecretText& password) = 0;
    // `label` is what the desktop's password manager shows for the item.
    virtual Result Save(const SecretKey& key, const LString& label, const SecretText& password) = 0;
    virtual Result Remove(const SecretKey& key) = 0;
};
