// widgetry-gallery: every exported widget of the library, live, one at a time.
//   widgetry-gallery                 the window with the list
//   widgetry-gallery --widget NAME   opens that one directly
//   widgetry-gallery --list          prints the names and ends (needs no display)
//   widgetry-gallery --walk          shows every widget in turn and ends (for tests)
//   widgetry-gallery --walk --grab DIR   and writes each widget's picture to DIR/NAME.png
#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstring>
#include <memory>

#include <tw/logsetup.h>

#include "KGalleryWindow.h"

int main(int argc, char *argv[])
{
    tw::log::installEarlySetup();

    // Listing makes no widget, so it runs where there is no display.
    bool bListOnly = false;
    for (int i = 1; i < argc; ++i)
        bListOnly = bListOnly || std::strcmp(argv[i], "--list") == 0;
    std::unique_ptr<QCoreApplication> app(bListOnly ? new QCoreApplication(argc, argv)
                                                    : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("widgetry-gallery"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows every exported widget of the widget library with sample data."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Print the widget names and end."));
    const QCommandLineOption widgetOption(QStringLiteral("widget"),
                                          QStringLiteral("Open the widget <name> directly."),
                                          QStringLiteral("name"));
    const QCommandLineOption walkOption(
        QStringLiteral("walk"), QStringLiteral("Show every widget in turn, report each and end."));
    parser.addOption(listOption);
    parser.addOption(widgetOption);
    const QCommandLineOption grabOption(
        QStringLiteral("grab"), QStringLiteral("With --walk: write each widget's picture to <folder>/NAME.png."),
        QStringLiteral("folder"));
    parser.addOption(walkOption);
    parser.addOption(grabOption);
    parser.process(*app);

    const GallerySampleList samples = allGallerySamples();
    if (bListOnly) {
        QTextStream out(stdout);
        for (const auto &sample : samples)
            out << sample.strName << '\n';
        return 0;
    }

    KGalleryWindow window(samples);
    window.resize(1600, 900);
    window.show();
    if (parser.isSet(walkOption))
        return window.walk(parser.value(grabOption)) == 0 ? 0 : 1;
    if (parser.isSet(widgetOption) && !window.showSample(parser.value(widgetOption))) {
        QTextStream(stderr) << "widgetry-gallery: no widget named \"" << parser.value(widgetOption)
                            << "\"; --list prints the names\n";
        return 2;
    }
    if (parser.isSet(widgetOption))
        window.reportShown();
    return app->exec();
}
