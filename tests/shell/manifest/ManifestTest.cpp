// The manifest compiled into the program, and the manifests the parser must refuse.

#include "shell/manifest/Manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace corvane;
using shell::Manifest;

namespace {

// Loads the manifest embedded as a resource and checks its values, then feeds changed copies of it
// to Manifest::parse. A table row names a path and a new value; editedJson reads the embedded text
// afresh, makes that one edit and returns the bytes, so a refusal can be put down to the edited
// place. Texts that are not a JSON object cannot be made this way and have a table of their own.
// The cases share no state besides the resource, so their order does not matter.
const QString REMOVE = QStringLiteral("<remove>");

// A resource that cannot be opened gives empty bytes, not an error. editedJson then edits an empty
// object, and the accepted rows fail because `productName` is missing.
QByteArray embeddedJson()
{
    QFile file(QStringLiteral(":/manifest.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `value` with the member at `path` (keys, or indices for arrays) replaced by `replacement`, or
// removed when `replacement` is the string REMOVE.
QJsonValue edited(const QJsonValue& value, QStringList path, const QJsonValue& replacement)
{
    // The end of the recursion: the path is used up, so the value at this place is exchanged
    // whole.
    if (path.isEmpty())
        return replacement;
    // The path is passed by value, so each level shortens its own copy. For "windows/0/width" the
    // root object passes its `windows` array down, the array passes element 0 down, and that
    // object gets the new width; the changed copies are then put back on the way up.
    const QString step = path.takeFirst();
    // REMOVE counts at the last step alone, where the parent is at hand: a value cannot take
    // itself out of its container.
    const bool remove = path.isEmpty() && replacement == QJsonValue(REMOVE);
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // An index equal to the size appends. "windows/1" on the single embedded window therefore
        // adds a second one, which the row with the repeated label uses.
        const qsizetype index = step.toInt();
        if (remove)
            array.removeAt(index);
        else if (index == array.size())
            array.append(edited(QJsonValue(), path, replacement));
        else
            array[index] = edited(array.at(index), path, replacement);
        return array;
    }
    // A value that is not an object turns into an empty one here, so a parent missing from the
    // path is created on the way.
    QJsonObject object = value.toObject();
    if (remove)
        object.remove(step);
    else
        object.insert(step, edited(object.value(step), path, replacement));
    return object;
}

QByteArray editedJson(const QString& path, const QJsonValue& replacement)
{
    const QJsonValue root = QJsonDocument::fromJson(embeddedJson()).object();
    return QJsonDocument(edited(root, path.split(QLatin1Char('/')), replacement).toObject()).toJson();
}

QJsonValue json(const char* text)
{
    // A QJsonDocument has an array or an object at its top, so a bare value is wrapped in brackets
    // and taken out again: "800" is read as [800] and gives 800. Text that does not parse gives an
    // undefined value, and inserting that into an object removes the member.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

class ManifestTest : public QObject
{
    Q_OBJECT

private slots:
    void embeddedManifest()
    {
        const core::Outcome<Manifest> loaded = Manifest::load();
        // failure() is read for a failed outcome alone; a success supplies an empty text instead.
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : qPrintable(loaded.failure().message));
        const Manifest& m = loaded.value();

        QCOMPARE(m.productName, QStringLiteral("Corvane"));
        // The macro comes from the build, so raising the version in just one of the two places
        // fails here.
        QCOMPARE(m.version, QStringLiteral(CORVANE_PROJECT_VERSION));
        QVERIFY(m.identifier.endsWith(QLatin1String(".desktop")));
        QCOMPARE(m.windows.size(), size_t(1));
        // An unknown label gives a null result, not some default window.
        QVERIFY(!m.window(u"settings"));
        const shell::WindowConfig* w = m.window(u"main");
        QVERIFY(w);
        QCOMPARE(w->title, QStringLiteral("Corvane"));
        QCOMPARE(QSize(w->width, w->height), QSize(420, 720));
        QCOMPARE(QSize(w->minWidth, w->minHeight), QSize(380, 600));
        // The embedded window sets no maximum, which is why the row that adds maxWidth tests a new
        // member and not a changed one.
        QVERIFY(!w->maxWidth && !w->maxHeight);
        QVERIFY(w->create && w->center && w->focus);
        QVERIFY(w->resizable && w->maximizable && w->minimizable && w->closable && w->decorations);
        QVERIFY(!w->alwaysOnTop && !w->alwaysOnBottom);

        QVERIFY(m.permissions.contains(QStringLiteral("clipboard:read-text")));
        QVERIFY(!m.permissions.contains(QStringLiteral("clipboard:clear")));
        QCOMPARE(m.linkScope, QStringLiteral("^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+"));
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");

        QTest::newRow("no windows at all") << QStringLiteral("windows") << json("[]");
        QTest::newRow("a maximum size") << QStringLiteral("windows/0/maxWidth") << json("800");
        QTest::newRow("a pre-release version with build data")
            << QStringLiteral("version") << json("\"1.0.0-beta.1+build.5\"");
        QTest::newRow("an unknown member is ignored") << QStringLiteral("theme") << json("\"dark\"");
        QTest::newRow("an unknown window member is ignored") << QStringLiteral("windows/0/transparent") << json("true");
        // A capability for another window is no error; permissionsOnlyOfTheMainWindow checks what
        // it leaves behind.
        QTest::newRow("no capability for the main window")
            << QStringLiteral("security/capabilities/0/windows") << json("[\"other\"]");
    }

    void accepted()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);

        const core::Outcome<Manifest> parsed = Manifest::parse(editedJson(path, value));
        QVERIFY2(parsed.ok(), parsed.ok() ? "" : qPrintable(parsed.failure().message));
    }

    void permissionsOnlyOfTheMainWindow()
    {
        const core::Outcome<Manifest> parsed
            = Manifest::parse(editedJson(QStringLiteral("security/capabilities/0/windows"), json("[\"other\"]")));
        QVERIFY(parsed.ok());
        // The embedded manifest has permissions, as the first case shows, so the empty list is the
        // result of renaming the capability's window.
        QVERIFY(parsed.value().permissions.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");

        // `message` is a part of the expected text, because refused() looks for it with contains.
        // The prefix common to all refusals is checked there separately.
        const auto row = [](const char* name, const char* path, QJsonValue value, const char* message) {
            QTest::newRow(name) << QString::fromLatin1(path) << value << QString::fromUtf8(message);
        };
        row("product name missing", "productName", REMOVE, "`productName` is missing");
        row("version as a number", "version", json("1"), "`version` must be a string");
        row("version without patch", "version", json("\"1.0\""), "`version` must be a semantic version");
        row("version with a leading zero", "version", json("\"01.0.0\""), "`version` must be a semantic version");
        row("identifier not ending in .desktop", "identifier", json("\"com.quellbar.app\""), "`identifier`");
        // Without the leading dot the word is not the suffix ".desktop", so it is refused although
        // it ends in the same letters.
        row("identifier that is only the suffix", "identifier", json("\"desktop\""), "`identifier`");
        row("windows as an object", "windows", json("{}"), "`windows` must be an array");
        row("a window as a string", "windows/0", json("\"main\""), "`windows[0]` must be an object");
        row("width as a string", "windows/0/width", json("\"420\""), "`windows[0].width` must be a whole number");
        row("width with a fraction", "windows/0/width", json("420.5"), "`windows[0].width` must be a whole number");
        // Zero is a whole number, yet it is refused with the same wording: the message also stands
        // for the lower bound.
        row("zero height", "windows/0/height", json("0"), "`windows[0].height` must be a whole number");
        row("minimum height missing", "windows/0/minHeight", REMOVE, "`windows[0].minHeight` is missing");
        row("maximum width zero", "windows/0/maxWidth", json("0"), "`windows[0].maxWidth` must be a whole number");
        row("resizable as text", "windows/0/resizable", json("\"yes\""),
            "`windows[0].resizable` must be true or false");
        row("always-on-bottom flag missing", "windows/0/alwaysOnBottom", REMOVE,
            "`windows[0].alwaysOnBottom` is missing");
        row("empty label", "windows/0/label", json("\"\""), "`windows[0].label` must not be empty");
        // The first window is appended unchanged as the second, so its label is the one thing that
        // can clash. The error names index 1, the later of the two.
        row("a window label twice", "windows/1",
            QJsonDocument::fromJson(embeddedJson()).object().value(u"windows").toArray().at(0),
            "`windows[1].label` repeats another window's label");
        row("capabilities missing", "security/capabilities", REMOVE, "`security.capabilities` is missing");
        row("permissions missing", "security/capabilities/0/permissions", REMOVE,
            "`security.capabilities[0].permissions` is missing");
        row("a permission without operation", "security/capabilities/0/permissions", json("[\"clipboard\"]"),
            "`security.capabilities[0].permissions[0]` must read facility:operation");
        row("link scope missing", "linkScope", REMOVE, "`linkScope` is missing");
        // This is valid JSON, so the refusal comes from checking the pattern and not from reading
        // the text.
        row("link scope not a pattern", "linkScope", json("\"(\""), "`linkScope` must be a valid regular expression");
    }

    void refused()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);

        const core::Outcome<Manifest> parsed = Manifest::parse(editedJson(path, value));
        QVERIFY(!parsed.ok());
        QVERIFY2(parsed.failure().message.startsWith(QLatin1String("Invalid manifest: ")),
                 qPrintable(parsed.failure().message));
        QVERIFY2(parsed.failure().message.contains(message), qPrintable(parsed.failure().message));
    }

    void refusedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArrayLiteral("{") << QStringLiteral("not JSON");
        // Empty bytes count as text that is not JSON, not as an empty object, which gets a
        // different message in the last row.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("not JSON");
        QTest::newRow("an array") << QByteArrayLiteral("[]") << QStringLiteral("the top level must be an object");
        QTest::newRow("an empty object") << QByteArrayLiteral("{}") << QStringLiteral("`productName` is missing");
    }

    void refusedText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);

        const core::Outcome<Manifest> parsed = Manifest::parse(text);
        QVERIFY(!parsed.ok());
        QVERIFY2(parsed.failure().message.contains(message), qPrintable(parsed.failure().message));
    }

    void missingFile()
    {
        const core::Outcome<Manifest> loaded = Manifest::load(QStringLiteral(":/no-such-manifest.json"));
        QVERIFY(!loaded.ok());
        // The message has to name the path that was tried.
        QVERIFY(loaded.failure().message.contains(QLatin1String(":/no-such-manifest.json")));
    }
};

// Nothing here needs a window system, so a core application is enough.
QTEST_GUILESS_MAIN(ManifestTest)
#include "ManifestTest.moc"
