// Reads back the icons the build renders (the PNG files, the ICO and ICNS containers, the resources
// compiled into the program) and the Linux desktop entry, with their formats parsed by hand here so
// that a writer fault is not hidden by a reader that shares it.

#include "shell/icons/AppIcon.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QString ICON_DIR = QStringLiteral(CORVANE_ICON_DIR);
const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
// `qRgb` sets the alpha to 255, so a pixel equal to this value is opaque as well as orange.
const QRgb BRAND_ORANGE = qRgb(0xff, 0x89, 0x45);

// Gives an empty array when the file cannot be opened. The callers need no separate check, since
// their first test of size or content then fails.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The PNG header fields this test cares about, read from the IHDR chunk that must come first.
struct PngHeader
{
    // While this is false, the other fields keep their zeros and say nothing about the stream.
    bool valid = false;
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// Reads at fixed offsets: 8 bytes of signature and 4 of chunk length put the type at 12, the width
// at 16, the height at 20, the bit depth at 24 and the colour type at 25. Hence at least 26 bytes
// are needed before any field is read.
PngHeader pngHeader(const QByteArray& png)
{
    PngHeader header;
    // signature, chunk length, "IHDR", width, height, bit depth, colour type
    if (png.size() < 26 || !png.startsWith(PNG_SIGNATURE) || png.mid(12, 4) != "IHDR") {
        return header;
    }
    header.valid = true;
    header.width = qFromBigEndian<quint32>(png.constData() + 16);
    header.height = qFromBigEndian<quint32>(png.constData() + 20);
    // The cast keeps the byte in 0 to 255 where plain `char` is signed.
    header.bitDepth = static_cast<unsigned char>(png[24]);
    header.colourType = static_cast<unsigned char>(png[25]);
    return header;
}

// Fails the calling test unless `png` is an 8-bit RGBA PNG of side by side pixels that draws the
// shield: transparent corners and at least one opaque pixel of the brand colour.
void checkIconPng(const QByteArray& png, int side)
{
    // Depth and colour type are taken from the raw header because the conversion to ARGB32 below
    // would make a palette or opaque PNG look the same as an RGBA one.
    const PngHeader header = pngHeader(png);
    // A failing check here returns from this helper only: the test is marked as failed, but its
    // caller carries on.
    QVERIFY2(header.valid, "not a PNG stream");
    QCOMPARE(header.width, quint32(side));
    QCOMPARE(header.height, quint32(side));
    QCOMPARE(header.bitDepth, 8);
    QCOMPARE(header.colourType, 6); // RGBA

    const QImage image = QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32);
    // Data that does not decode gives a null image of size 0x0, which stops here before any pixel
    // is read out of range.
    QCOMPARE(image.size(), QSize(side, side));
    for (const QPoint corner : { QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1) }) {
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }
    bool hasBrandColour = false;
    for (int y = 0; y < side && !hasBrandColour; ++y) {
        for (int x = 0; x < side && !hasBrandColour; ++x) {
            // The match is exact, so blended edge pixels do not count. Even the smallest icon
            // needs one pixel fully covered by the brand colour.
            hasBrandColour = image.pixel(x, y) == BRAND_ORANGE;
        }
    }
    QVERIFY2(hasBrandColour, "no opaque pixel of the brand orange");
}

// The sizes come from the build as a comma-separated list, so "16,32" would give 16 and 32. The
// rows below follow the build's list without being edited.
QList<int> hicolorSizes()
{
    QList<int> sizes;
    for (const QString& size : QStringLiteral(CORVANE_HICOLOR_SIZES).split(u',')) {
        sizes.append(size.toInt());
    }
    return sizes;
}

} // namespace

class GeneratedIconsTest : public QObject
{
    Q_OBJECT

private slots:
    void pngFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("side");
        QTest::newRow("window icon") << QStringLiteral("corvane-32.png") << 32;
        QTest::newRow("large window icon") << QStringLiteral("corvane-256.png") << 256;
        QTest::newRow("bundle 32x32") << QStringLiteral("icons/32x32.png") << 32;
        QTest::newRow("bundle 128x128") << QStringLiteral("icons/128x128.png") << 128;
        QTest::newRow("bundle 128x128@2x is 256 pixels") << QStringLiteral("icons/128x128@2x.png") << 256;
        for (int n : hicolorSizes()) {
            // `arg` replaces both places of `%1`: 48 gives `hicolor/48x48/apps/corvane.png`.
            const QString path = QStringLiteral("hicolor/%1x%1/apps/corvane.png").arg(n);
            QTest::newRow(qPrintable(QStringLiteral("hicolor %1").arg(n))) << path << n;
        }
    }

    void pngFile()
    {
        QFETCH(QString, path);
        QFETCH(int, side);
        checkIconPng(readAll(ICON_DIR + u'/' + path), side);
    }

    void embeddedIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("side");
        // The `:/` prefix reads from the resources compiled into the program, not from the icon
        // folder on disk.
        QTest::newRow("default window and tray icon") << QStringLiteral(":/icons/corvane-32.png") << 32;
        QTest::newRow("large window icon") << QStringLiteral(":/icons/corvane-256.png") << 256;
    }

    void embeddedIcon()
    {
        QFETCH(QString, path);
        QFETCH(int, side);
        checkIconPng(readAll(path), side);
        // Loaded a second time by path, without the conversion in `checkIconPng`, which would add
        // an alpha channel by itself.
        const QImage image(path);
        QVERIFY(image.hasAlphaChannel());
    }

    void trayIconIsTheDefaultWindowIcon()
    {
        // The tray shows the 32-pixel image in its own colours, never a larger one scaled down.
        const QIcon icon = corvane::shell::AppIcon::trayIcon();
        QCOMPARE(icon.availableSizes(), QList<QSize> { QSize(32, 32) });
        // A mask icon may be recoloured by the platform, which would lose the icon's own colours.
        QVERIFY(!icon.isMask());
    }

    void icoFile()
    {
        const QByteArray ico = readAll(ICON_DIR + QStringLiteral("/icons/icon.ico"));
        // The header is three little-endian 16-bit values, 6 bytes in all: a reserved zero, the
        // type and the number of entries.
        QVERIFY(ico.size() >= 6);
        const char* data = ico.constData();
        QCOMPARE(qFromLittleEndian<quint16>(data), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(data + 2), quint16(1)); // icon, not cursor
        const int count = qFromLittleEndian<quint16>(data + 4);
        QCOMPARE(count, 4);
        // Four directory entries of 16 bytes end at 6 + 64 = 70, so the reads in the loop stay
        // inside the file.
        QVERIFY(ico.size() >= 6 + 16 * count);

        const QList<int> expectedSides = { 16, 32, 48, 256 };
        qsizetype expectedOffset = 6 + 16 * count;
        for (int i = 0; i < count; ++i) {
            const char* entry = data + 6 + 16 * i;
            const int side = expectedSides[i];
            // Width and height have one byte each, so 256 does not fit and is stored as 0.
            QCOMPARE(static_cast<unsigned char>(entry[0]), side == 256 ? 0 : side);
            QCOMPARE(static_cast<unsigned char>(entry[1]), side == 256 ? 0 : side);
            QCOMPARE(qFromLittleEndian<quint16>(entry + 4), quint16(1));  // planes
            QCOMPARE(qFromLittleEndian<quint16>(entry + 6), quint16(32)); // bits per pixel
            const quint32 size = qFromLittleEndian<quint32>(entry + 8);
            const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
            // Streams follow the directory back to back, in entry order, and end with the file.
            QCOMPARE(qsizetype(offset), expectedOffset);
            // Checked before the cut, because `mid` would silently return a shorter piece.
            QVERIFY(qsizetype(offset) + qsizetype(size) <= ico.size());
            checkIconPng(ico.mid(offset, size), side);
            expectedOffset += size;
        }
        // Equal only if no bytes follow the last stream.
        QCOMPARE(expectedOffset, ico.size());
    }

    void icnsFile()
    {
        const QByteArray icns = readAll(ICON_DIR + QStringLiteral("/icons/icon.icns"));
        QVERIFY(icns.size() >= 8);
        QCOMPARE(icns.left(4), QByteArray("icns"));
        // The length in the header is big-endian, unlike in the ICO file, and counts the 8 header
        // bytes too.
        QCOMPARE(qsizetype(qFromBigEndian<quint32>(icns.constData() + 4)), icns.size());

        // PNG element types and their pixel sides, as macOS reads them.
        const QHash<QByteArray, int> sideOfType = {
            { "icp4", 16 },  { "icp5", 32 },  { "ic11", 32 },  { "ic12", 64 },  { "ic07", 128 },
            { "ic08", 256 }, { "ic13", 256 }, { "ic09", 512 }, { "ic14", 512 }, { "ic10", 1024 },
        };
        QSet<QByteArray> seen;
        qsizetype at = 8;
        while (at < icns.size()) {
            // An element starts with a 4-byte type and a 4-byte length, which must fit before they
            // are read.
            QVERIFY(at + 8 <= icns.size());
            const QByteArray type = icns.mid(at, 4);
            const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
            QVERIFY2(sideOfType.contains(type), type.constData());
            QVERIFY2(!seen.contains(type), type.constData());
            // The length includes the element's own 8 bytes. Requiring more than 8 keeps `length -
            // 8` from wrapping around as an unsigned value and makes sure that the loop moves
            // forward.
            QVERIFY(length > 8 && at + qsizetype(length) <= icns.size());
            checkIconPng(icns.mid(at + 8, length - 8), sideOfType.value(type));
            seen.insert(type);
            at += length;
        }
        QCOMPARE(at, icns.size());
        // Unknown and repeated types were refused above, so equal counts mean that every type in
        // the table is present.
        QCOMPARE(seen.size(), sideOfType.size());
    }

    void generatorRefusesBadJobs_data()
    {
        // %1 is a scratch folder: the refused file must not appear there.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("job");
        // A job reads kind, sides and output path, separated by colons. Each row spoils one part
        // and leaves the rest usable.
        const QString svg = QStringLiteral(CORVANE_ICON_SOURCE);
        QTest::newRow("unknown kind") << svg << QStringLiteral("bmp:32:%1/out");
        QTest::newRow("no sides") << svg << QStringLiteral("png::%1/out");
        QTest::newRow("side not a number") << svg << QStringLiteral("png:3x:%1/out");
        QTest::newRow("side zero") << svg << QStringLiteral("png:0:%1/out");
        QTest::newRow("no path") << svg << QStringLiteral("png:32:");
        QTest::newRow("png of two sizes") << svg << QStringLiteral("png:16,32:%1/out");
        QTest::newRow("ico side above 256") << svg << QStringLiteral("ico:16,512:%1/out");
        // 48 is a valid ICO side but has no entry in the type table of `icnsFile()`.
        QTest::newRow("icns side without an element type") << svg << QStringLiteral("icns:16,48:%1/out");
        QTest::newRow("source missing") << QStringLiteral("/nonexistent/corvane.svg")
                                        << QStringLiteral("png:32:%1/out");
        // The desktop entry is a file that exists, so this row gets past a missing source and
        // fails on the content.
        QTest::newRow("source not an SVG") << QStringLiteral(CORVANE_DESKTOP_FILE) << QStringLiteral("png:32:%1/out");
    }

    void generatorRefusesBadJobs()
    {
        QFETCH(QString, source);
        QFETCH(QString, job);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcess process;
        // The "no path" row has no `%1`, and `arg` would warn about a missing placeholder, so that
        // job is passed on as it stands.
        const QString placeholder = QStringLiteral("%1");
        process.start(QStringLiteral(CORVANE_ICONGEN),
                      { source, job.contains(placeholder) ? job.arg(scratch.path()) : job });
        QVERIFY(process.waitForFinished());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        // Qt's SVG reader may warn first; the tool's own line comes last.
        const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
        QVERIFY2(lines.last().startsWith("corvane-icongen: "), lines.last().constData());
        // A refusal must not leave an empty or partial file behind either.
        QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("out"))));
    }

    void desktopEntryIconIsInTheTheme()
    {
        const QByteArray entry = readAll(QStringLiteral(CORVANE_DESKTOP_FILE));
        QVERIFY(!entry.isEmpty());
        QString iconName;
        for (const QByteArray& line : entry.split('\n')) {
            if (line.startsWith("Icon=")) {
                iconName = QString::fromUtf8(line.mid(5).trimmed());
            }
        }
        QVERIFY(!iconName.isEmpty());
        for (int n : hicolorSizes()) {
            // The theme is searched by the name in the entry, so the files must carry exactly that
            // name. With the name `corvane` and size 48 this looks for
            // `hicolor/48x48/apps/corvane.png`.
            const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(ICON_DIR).arg(n).arg(iconName);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }

    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The validator is an optional tool of the system, so its absence skips the test instead
        // of failing it.
        if (validator.isEmpty()) {
            QSKIP("desktop-file-validate is not installed");
        }
        QProcess process;
        // Puts standard error into the same stream, so `readAll` below gets the messages whichever
        // channel they were written to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, { QStringLiteral(CORVANE_DESKTOP_FILE) });
        QVERIFY(process.waitForFinished());
        const QByteArray output = process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
        // Warnings exit with 0 too. Hints stay allowed: they only suggest further categories.
        for (const QByteArray& line : output.split('\n')) {
            QVERIFY2(!line.contains(": error:") && !line.contains(": warning:"), line.constData());
        }
    }
};

QTEST_MAIN(GeneratedIconsTest)
#include "GeneratedIconsTest.moc"
