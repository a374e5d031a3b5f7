// corvane-icongen: renders the program's SVG icon into the raster files the build installs and embeds.
//
//   corvane-icongen SOURCE.svg JOB...
//
// Each JOB is KIND:SIDES:PATH, SIDES a comma-separated list of pixel sizes:
//   png:32:out/corvane-32.png            one PNG image
//   ico:16,32,48,256:out/icon.ico        a Windows icon file of PNG entries
//   icns:16,32,64:out/icon.icns          a macOS icon file of PNG elements (every type of each size)
// Parent folders are created. Each file is replaced atomically, so an interrupted build leaves no
// half-written icon behind. Exit status 1 and one line on standard error on any failure.

#include "tools/icongen/IcnsWriter.h"
#include "tools/icongen/IcoWriter.h"
#include "tools/icongen/IconRenderer.h"
#include "tools/icongen/PngData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

using namespace corvane::icongen;

constexpr int MAX_SIDE = 4096;

int fail(const QString& message)
{
    std::fprintf(stderr, "corvane-icongen: %s\n", qUtf8Printable(message));
    return 1;
}

bool parseSides(const QString& text, QList<int>* sides)
{
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int side = part.toInt(&ok);
        if (!ok || side < 1 || side > MAX_SIDE) {
            return false;
        }
        sides->append(side);
    }
    return !sides->isEmpty();
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        return fail(QStringLiteral("usage: corvane-icongen SOURCE.svg KIND:SIDES:PATH..."));
    }

    IconRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        return fail(QStringLiteral("%1 is not a readable SVG image").arg(args[1]));
    }
    // Each size is rendered once, however many files use it.
    QHash<int, QImage> rendered;
    const auto imageAt = [&renderer, &rendered](int side) {
        auto it = rendered.find(side);
        if (it == rendered.end()) {
            it = rendered.insert(side, renderer.render(side));
        }
        return it.value();
    };

    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& job = args[i];
        const qsizetype kindEnd = job.indexOf(u':');
        const qsizetype sidesEnd = kindEnd < 0 ? -1 : job.indexOf(u':', kindEnd + 1);
        QList<int> sides;
        if (sidesEnd < 0 || sidesEnd + 1 == job.size()
            || !parseSides(job.mid(kindEnd + 1, sidesEnd - kindEnd - 1), &sides)) {
            return fail(QStringLiteral("malformed job \"%1\", expected KIND:SIDES:PATH").arg(job));
        }
        const QString kind = job.left(kindEnd);
        const QString path = job.mid(sidesEnd + 1);

        QString error;
        QByteArray bytes;
        if (kind == u"png") {
            if (sides.size() != 1) {
                return fail(QStringLiteral("a PNG file holds one size: \"%1\"").arg(job));
            }
            bytes = PngData::encode(imageAt(sides.front()));
            if (bytes.isEmpty()) {
                error = QStringLiteral("cannot encode %1 as PNG").arg(path);
            }
        } else if (kind == u"ico") {
            QList<QImage> images;
            for (int side : sides) {
                images.append(imageAt(side));
            }
            bytes = IcoWriter::build(images, &error);
        } else if (kind == u"icns") {
            bytes = IcnsWriter::build(sides, imageAt, &error);
        } else {
            return fail(QStringLiteral("unknown kind \"%1\" in \"%2\"").arg(kind, job));
        }
        if (bytes.isEmpty()) {
            return fail(QStringLiteral("%1: %2").arg(path, error));
        }
        if (!writeFile(path, bytes, &error)) {
            return fail(error);
        }
    }
    return 0;
}
