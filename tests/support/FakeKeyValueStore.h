#pragma once

// FakeKeyValueStoreFacility: an in-memory key-value store facility for logic tests.
//
// - Every store it opens works on `contents`; a save copies `contents` to `saved`.
// - Each facility call is recorded in `calls` as text: "load <file>", "get <key>", "set <key>",
//   "remove <key>", "save".
// - An operation takes effect when it completes, which DeferredCalls decides (automatic or manual).
// - failNext() makes a later call of one operation fail: the failure is decided when the call is made.

#include "core/platform/KeyValueStoreFacility.h"
#include "support/DeferredCalls.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::test {

class FakeKeyValueStoreFacility final : public core::KeyValueStoreFacility, public DeferredCalls
{
public:
    QJsonObject contents;           // the store in memory
    QJsonObject saved;              // what the last save wrote
    QStringList calls;              // every facility call, in the order made
    int loadCount = 0;              // how many times a store was opened
    core::StoreOptions lastOptions; // the options of the last load

    FakeKeyValueStoreFacility() = default;
    FakeKeyValueStoreFacility(const FakeKeyValueStoreFacility&) = delete;
    FakeKeyValueStoreFacility& operator=(const FakeKeyValueStoreFacility&) = delete;

    // The next call of `operation` ("load", "get", "set", "remove" or "save") fails with `failure`;
    // with `skip`, that many calls of it succeed first.
    void failNext(const QString& operation, core::Failure failure, int skip = 0)
    {
        m_failures.push_back({ operation, skip, std::move(failure) });
    }

    void load(const QString& fileName, const core::StoreOptions& options,
              core::Completion<std::shared_ptr<core::KeyValueStore>> done) override
    {
        calls << QStringLiteral("load ") + fileName;
        ++loadCount;
        lastOptions = options;
        finish(QStringLiteral("load"), std::move(done), [this, defaults = options.defaults] {
            for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
                if (!contents.contains(it.key()))
                    contents.insert(it.key(), it.value());
            }
            return std::shared_ptr<core::KeyValueStore>(std::make_shared<Store>(m_self));
        });
    }

private:
    class Store final : public core::KeyValueStore
    {
    public:
        explicit Store(std::weak_ptr<FakeKeyValueStoreFacility*> facility)
            : m_facility(std::move(facility))
        {
        }

        void get(const QString& key, core::Completion<std::optional<QJsonValue>> done) override
        {
            if (FakeKeyValueStoreFacility* f = facility(QStringLiteral("get ") + key)) {
                f->finish(QStringLiteral("get"), std::move(done), [f, key]() -> std::optional<QJsonValue> {
                    const auto found = f->contents.constFind(key);
                    if (found == f->contents.constEnd())
                        return std::nullopt;
                    return found.value();
                });
            }
        }

        void set(const QString& key, const QJsonValue& value, core::Completion<void> done) override
        {
            if (FakeKeyValueStoreFacility* f = facility(QStringLiteral("set ") + key))
                f->finishVoid(QStringLiteral("set"), std::move(done),
                              [f, key, value] { f->contents.insert(key, value); });
        }

        void remove(const QString& key, core::Completion<void> done) override
        {
            if (FakeKeyValueStoreFacility* f = facility(QStringLiteral("remove ") + key))
                f->finishVoid(QStringLiteral("remove"), std::move(done), [f, key] { f->contents.remove(key); });
        }

        void save(core::Completion<void> done) override
        {
            if (FakeKeyValueStoreFacility* f = facility(QStringLiteral("save")))
                f->finishVoid(QStringLiteral("save"), std::move(done), [f] { f->saved = f->contents; });
        }

    private:
        // The facility, with the call recorded; null once the facility is gone (the call is dropped).
        FakeKeyValueStoreFacility* facility(const QString& call) const
        {
            const std::shared_ptr<FakeKeyValueStoreFacility*> alive = m_facility.lock();
            if (!alive)
                return nullptr;
            (*alive)->calls << call;
            return *alive;
        }

        std::weak_ptr<FakeKeyValueStoreFacility*> m_facility;
    };

    struct PlannedFailure
    {
        QString operation;
        int skip;
        core::Failure failure;
    };

    std::optional<core::Failure> takeFailure(const QString& operation)
    {
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
            if (it->operation != operation)
                continue;
            if (it->skip > 0) {
                --it->skip;
                return std::nullopt;
            }
            core::Failure failure = std::move(it->failure);
            m_failures.erase(it);
            return failure;
        }
        return std::nullopt;
    }

    // Completes `done` later with `effect()`'s value, or with the failure planned for this call.
    template <typename T, typename Effect>
    void finish(const QString& operation, core::Completion<T> done, Effect effect)
    {
        defer([failure = takeFailure(operation), done = std::move(done), effect = std::move(effect)] {
            if (failure)
                done(*failure);
            else
                done(effect());
        });
    }

    template <typename Effect> void finishVoid(const QString& operation, core::Completion<void> done, Effect effect)
    {
        defer([failure = takeFailure(operation), done = std::move(done), effect = std::move(effect)] {
            if (failure) {
                done(*failure);
                return;
            }
            effect();
            done({});
        });
    }

    std::shared_ptr<FakeKeyValueStoreFacility*> m_self = std::make_shared<FakeKeyValueStoreFacility*>(this);
    std::vector<PlannedFailure> m_failures;
};

} // namespace corvane::test
