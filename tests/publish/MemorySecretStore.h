/*
 * Keeps passwords in a map so that tests can run code needing a SecretStore and inspect or preset
 * Items directly. Clearing Available makes lookups, saves and removals report Unavailable while
 * the entries stay.
 */
#pragma once

#include "publish/SecretStore.h"

#include <map>
#include <string>
#include <tuple>

// An in-memory secret store.
class MemorySecretStore : public SecretStore {
public:
    bool Available = true;
    std::map<std::tuple<std::string, int, std::string>, std::string> Items;

    bool IsAvailable() override { return Available; }
    // The password argument is written only on Ok; otherwise the caller's value is left alone.
    Result Lookup(const SecretKey& key, SecretText& password) override {
        if (!Available)
            return Result::Unavailable;
        auto it = Items.find(Id(key));
        if (it == Items.end())
            return Result::NotFound;
        password = SecretText(it->second);
        return Result::Ok;
    }
    Result Save(const SecretKey& key, const LString&, const SecretText& password) override {
        if (!Available)
            return Result::Unavailable;
        // Replaces an entry that has the same key.
        Items[Id(key)] = std::string(password.Bytes());
        return Result::Ok;
    }
    Result Remove(const SecretKey& key) override {
        if (!Available)
            return Result::Unavailable;
        return Items.erase(Id(key)) ? Result::Ok : Result::NotFound;
    }

private:
    // Server, port and user together identify an entry, compared exactly.
    static std::tuple<std::string, int, std::string> Id(const SecretKey& key) {
        return {key.Server.ToStdString(), key.Port, key.User.ToStdString()};
    }
};
