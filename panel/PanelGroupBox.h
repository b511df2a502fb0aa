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
    void paintEvent(QPaintEvent* pEvent) override;
};
