#pragma once

// JsonFileStoreFacility: key-value stores kept as JSON files in one directory.
//
// - A store is one JSON object in one file. `load` reads the file once; afterwards the store lives
//   in memory and only `save` (or every change, with autoSave) writes it back. Each `load` reads the
//   file afresh, so callers keep one store per file.
// - A missing file opens empty and nothing is created until the first save, which also creates the
//   directory, readable by its owner only (0700).
// - A store opens only where it can be saved: a link to nothing in place of the file, a read-only
//   file, or a folder that cannot be written or created fails the load. A file others may read is
//   made readable by its owner only (0600) when it is opened.
// - A file that is not a JSON object (broken text, an array, an empty file) is renamed aside to
//   "<file>.corrupt-<UTC time>" (owner only, 0600) and the store opens empty: nothing a user had is
//   destroyed. A file that cannot be read, or cannot be moved aside, fails the load.
// - A save replaces the file atomically (QSaveFile), laid out with two-space indentation, and
//   leaves it readable and writable by its owner only (0600). A failed save puts the store back to
//   what the file holds, so memory never keeps a change the disk refused.
// - Every completion is queued to the GUI thread, never called before the operation returns.
// - Failure messages name the file and the system's error, never a stored value.

#include "core/platform/KeyValueStoreFacility.h"

#include <QString>

namespace corvane::core {

// The per-user data directory of an application: the generic data location followed by the
// application identifier (on Linux "$XDG_DATA_HOME/<applicationId>").
QString appDataDirectory(const QString& applicationId);

class JsonFileStoreFacility : public KeyValueStoreFacility
{
public:
    explicit JsonFileStoreFacility(QString directory);

    void load(const QString& fileName, const StoreOptions& options,
              Completion<std::shared_ptr<KeyValueStore>> done) override;

    const QString& directory() const { return m_directory; }

private:
    QString m_directory;
};

} // namespace corvane::core
