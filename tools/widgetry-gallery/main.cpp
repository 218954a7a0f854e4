// widgetry-gallery: every exported widget of the library, live, one at a time.
//   widgetry-gallery                 the window with the list
//   widgetry-gallery --widget NAME   opens that one directly
//   widgetry-gallery --list          prints the names and ends
#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include "KGalleryWindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("widgetry-gallery"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION_TEXT));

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
    parser.addOption(listOption);
    parser.addOption(widgetOption);
    parser.process(app);

    const GallerySampleList samples = allGallerySamples();
    QTextStream out(stdout);
    if (parser.isSet(listOption)) {
        for (const auto &sample : samples)
            out << sample.strName << '\n';
        return 0;
    }

    KGalleryWindow window(samples);
    if (parser.isSet(widgetOption) && !window.showSample(parser.value(widgetOption))) {
        QTextStream(stderr) << "widgetry-gallery: no widget named \"" << parser.value(widgetOption)
                            << "\"; --list prints the names\n";
        return 2;
    }
    window.resize(1600, 900);
    window.show();
    return app.exec();
}
