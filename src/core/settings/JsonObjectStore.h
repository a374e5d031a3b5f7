#pragma once

// JsonObjectStore: a key-value store held in one JSON object in memory. What a change and a save do
// beyond changing the object (write the file, or nothing) is the subclass's.

#include "core/platform/KeyValueStoreFacility.h"

#include <utility>

namespace corvane::core {

class JsonObjectStore : public KeyValueStore
{
public:
    void get(const QString& key, Completion<std::optional<QJsonValue>> done) override
    {
        const auto found = m_contents.constFind(key);
        std::optional<QJsonValue> value;
        if (found != m_contents.constEnd())
            value = found.value();
        completeLater(done, Outcome<std::optional<QJsonValue>>(std::move(value)));
    }

    void set(const QString& key, const QJsonValue& value, Completion<void> done) override
    {
        m_contents.insert(key, value);
        changed(std::move(done));
    }

    void remove(const QString& key, Completion<void> done) override
    {
        m_contents.remove(key);
        changed(std::move(done));
    }

protected:
    explicit JsonObjectStore(QJsonObject contents = {})
        : m_contents(std::move(contents))
    {
    }

    // Completes a set or a remove, the object holding the change.
    virtual void changed(Completion<void> done) = 0;

    QJsonObject m_contents;
};

} // namespace corvane::core
