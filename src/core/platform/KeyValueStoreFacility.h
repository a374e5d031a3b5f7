#pragma once

// Per-user key-value stores: one JSON object per file, kept in memory between operations and
// written only by `save`. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {

struct StoreOptions
{
    QJsonObject defaults;  // members a store starts with when its file has none
    bool autoSave = false; // save after every change (the settings store keeps this off)
};

class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    // The key's value, or nullopt when the key is absent.
    virtual void get(const QString& key, Completion<std::optional<QJsonValue>> done) = 0;
    virtual void set(const QString& key, const QJsonValue& value, Completion<void> done) = 0;
    // Removing a key that is not there is no failure.
    virtual void remove(const QString& key, Completion<void> done) = 0;
    // Writes the whole store to its file.
    virtual void save(Completion<void> done) = 0;
};

class KeyValueStoreFacility
{
public:
    virtual ~KeyValueStoreFacility() = default;

    // Opens the store kept in `fileName` (a name without a directory); a missing file opens empty.
    virtual void load(const QString& fileName, const StoreOptions& options,
                      Completion<std::shared_ptr<KeyValueStore>> done)
        = 0;
};

} // namespace corvane::core
