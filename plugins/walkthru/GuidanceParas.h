#pragma once
// The guidance plug-in's fixed data per guidance step (cue box geometry and pictures), the two
// end points of the screenshot tool's text bar, the beginner's guide metrics and pictures, and
// the one lasting setting: "tips"/"tipenable" in "guidanceparas.json".

#include <QJsonObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

// Cue-box coordinates of the picture's click areas (borders included) and the sizes.
struct StepGeometry {
    QPoint nextTopLeft;
    QPoint nextBottomRight;
    QPoint quitTopLeft;
    QPoint quitBottomRight;
    QSize imageSize;
    QSize boxSize;
};

struct StepImages {
    QString strStepImage;
    QString strUncheckedImage;
    QString strCheckedImage;
};

struct CarouselParas {
    int nWidth = 0;
    int nHeight = 0;
    int nShadowMargin = 0;
    int nImageWidth = 0;
    int nImageHeight = 0;
    int nDotWidth = 0;
    int nDotHeight = 0;
    int nRadius = 0;
    int nFontSize = 0;
    int nRowHeight = 0;
    int nButtonWidth = 0;
    int nButtonHeight = 0;
    QString strUncheckedDot;
    QString strCheckedDot;
    QStringList lstImages;
    QString strWindowIcon;
};

class GuidanceParas
{
public:
    // The process-wide store of that step, created on first request and freed when
    // the plug-in is unloaded or the program ends.
    static GuidanceParas *getInstance(int step);

    // Full path of "guidanceparas.json" in the product's configuration folder.
    static QString configFilePath();

    void getCutTextBarPoints(QPoint &left, QPoint &right) const;
    // Takes the text bar's end points from a guidance request's JSON text; false (points kept)
    // when the text is no JSON object or has no non-empty "Extra" object.
    bool parseGuidanceParas(QString text);

    // True when the file could be read; enabled is then whether "tipenable" is non-zero.
    bool getTipEnable(bool &enabled);
    // Sets "tipenable" to 1 or 0 keeping the file's other members. A missing file is created
    // holding just this setting; a file that exists but cannot be read is left alone (false).
    bool setTipEnable(bool enabled);

    StepGeometry getStepGeometry() const { return m_stepGeometry; }
    StepImages getStepImages() const { return m_stepImages; }
    // The pictures of a step below the program folder strAppDir.
    static StepImages stepImagesFor(const QString &strAppDir, int nStep);
    CarouselParas getCarouselParas() const { return m_carouselParas; }

private:
    explicit GuidanceParas(int step);
    void initStepGeometry();
    void initPaths();

    int m_nStep;
    StepGeometry m_stepGeometry;
    StepImages m_stepImages;
    QPoint m_cutTextBarLeft;
    QPoint m_cutTextBarRight;
    CarouselParas m_carouselParas;
};
