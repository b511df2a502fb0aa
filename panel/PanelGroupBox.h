#pragma once

#include <QGroupBox>

// A group box of the panel, drawn as the form is laid out: the frame's top
// line runs through the middle of the caption, and the caption interrupts
// it. Qt's styles put the frame below the caption, through the first row of
// controls of every block.
class CPanelGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CPanelGroupBox(const QString& title, QWidget* pParent = nullptr);

    // The caption's place in the box's own coordinates.
    QRect CaptionRect() const;
    // Sets the title; repaints only the caption's row, not the whole box
    // with every control lying on it.
    void SetCaption(const QString& caption);

protected:
    void changeEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // The caption's place, measured for this title and width (the font's
    // change clears it): a paint of the box need not measure the text again.
    mutable QRect m_captionRect;
    mutable QString m_strMeasuredTitle;
    mutable int m_nMeasuredWidth = -1;
};
