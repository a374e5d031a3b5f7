#include "ui/assets/Assets.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace corvane;

namespace {

// Whether any pixel of `image` is opaque enough and close to `color`.
bool drawsIn(const QImage& image, QColor color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
                && qAbs(pixel.blue() - color.blue()) < 8)
                return true;
        }
    }
    return false;
}

} // namespace

class AssetsTest : public QObject
{
    Q_OBJECT

private slots:
    void theEmbeddedFontAnswersToOutfitAtEveryWeight()
    {
        QVERIFY(ui::registerFonts());
        for (const int weight : { 300, 400, 500, 600, 700 }) {
            QFont font(ui::BODY_FONT);
            font.setWeight(QFont::Weight(weight));
            QVERIFY2(QFontInfo(font).family().startsWith(ui::BODY_FONT), qPrintable(QFontInfo(font).family()));
        }
    }

    void iconsDrawInTheAskedColourAndSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QColor>("color");
        QTest::newRow("orange shield at 20 px")
            << QStringLiteral("shield-check?color=%23ff8945") << QSize(20, 20) << QColor(0xff, 0x89, 0x45);
        QTest::newRow("slate clock at 16 px")
            << QStringLiteral("clock?color=%230b363d") << QSize(16, 16) << QColor(0x0b, 0x36, 0x3d);
        QTest::newRow("no size asked: 24 px")
            << QStringLiteral("x?color=%23dc2626") << QSize() << QColor(0xdc, 0x26, 0x26);
    }

    void iconsDrawInTheAskedColourAndSize()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QColor, color);
        ui::LucideIconProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, requested);
        const QSize expected = requested.isValid() ? requested : QSize(24, 24);
        QCOMPARE(image.size(), expected);
        QCOMPARE(size, expected);
        QVERIFY(drawsIn(image, color));
        QVERIFY(!drawsIn(image, Qt::black));
    }

    void unknownNamesDrawNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("not embedded") << QStringLiteral("rocket?color=%23000000");
        QTest::newRow("a path") << QStringLiteral("../fonts/outfit-latin-400-normal");
        QTest::newRow("empty") << QString();
    }

    void unknownNamesDrawNothing()
    {
        QFETCH(QString, id);
        ui::LucideIconProvider provider;
        QVERIFY(provider.requestImage(id, nullptr, QSize(16, 16)).isNull());
    }
};

QTEST_MAIN(AssetsTest)
#include "AssetsTest.moc"
