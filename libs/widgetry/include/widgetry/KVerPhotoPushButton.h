#pragma once
// Vertical student card: a circular photo over a sex icon and a name. All pictures come from
// the resource path; a photo given as Base64 text is written there as "stdPic.jpg" first.

#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QString>

#include "widgetry_global.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KVerPhotoPushButton : public QPushButton
{
public:
    explicit KVerPhotoPushButton(QWidget *parent = nullptr);
    ~KVerPhotoPushButton() override;

    // Base64 of a picture; "-" or "" shows the default photo. An undecodable picture shows
    // "student_unkonw.png".
    void setImage(QString image);
    QString getImage() const;
    // "0" unknown, "1" man, "2" woman; text that is no number counts as 0.
    void setSex(QString sex);
    QString getSex() const;
    void setName(QString name);
    QString getName() const;
    void setCurrNo(QString no);
    QString getCurrNo() const;
    // The last release was a left release at the global point of the last press.
    bool isClickedEvent() const;
    // Folder prefix of every later picture (and of the written photo), ending with '/'.
    void setResourcePath(QString path);
    void setScaleRate(int rate);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void base64ToImage(QString text, QString &fileName);
    QPixmap PixmapToRound(QPixmap &source, int radius);

    QVBoxLayout *m_pColumn = nullptr;
    QLabel *m_pPhoto = nullptr;
    QHBoxLayout *m_pRow = nullptr;
    QLabel *m_pSex = nullptr;
    QLabel *m_pName = nullptr;
    QString m_strCurrNo;
    QString m_strName;
    QString m_strImage;
    QString m_strSex;
    int m_nScaleRate = 1;
    QString m_strResourcePath;
    QPoint m_ptPress;
    bool m_bClicked = false;
};

} // namespace WIDGETRY_NAMESPACE
