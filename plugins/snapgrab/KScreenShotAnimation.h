#pragma once
// The short full-screen animation that opens a capture: the grabbed screen shrinks to 70 % in
// the middle of the screen while the shutter sound plays, then sigFinish() is emitted.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <log4cxx/logger.h>

class QPropertyAnimation;
class QSoundEffect;

namespace Widgetry {
class KImageDisplayWidget;
}

class KScreenShotAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit KScreenShotAnimation(QWidget *parent = nullptr);
    ~KScreenShotAnimation() override;

    void setImage(QImage image);
    // No sound until a file is set; a sound that cannot be played (no audio device) stays silent.
    // The file is loaded and played once the first frame shows, so the picture comes first.
    void setAudioFilePath(QString path);
    void setAudiovolume(double volume);
    void setAnimationDuration(int duration);
    void start();

    int animationDuration() const { return m_nDuration; }
    QSoundEffect *soundEffect() const { return m_pSoundEffect; }
    // Where a picture of that size ends: 70 % of it, centred.
    static QRect endGeometry(const QSize &size);

signals:
    void sigFinish();
    // The picture has been painted for the first time since start(), once per start().
    void sigFirstFrame();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFirstFrame();

    bool m_bFramePending = false;
    QUrl m_urlSound;
    QSoundEffect *m_pSoundEffect = nullptr;
    QPropertyAnimation *m_pAnimation = nullptr;
    Widgetry::KImageDisplayWidget *m_pImageWidget = nullptr;
    int m_nDuration = 1000;
    QSize m_sizeImage = QSize(0, 0);
    log4cxx::LoggerPtr m_logger;
};
