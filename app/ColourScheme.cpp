/*
 * Keeps one process-wide colour choice and turns it into a Qt style and palette. SetColourScheme
 * only stores the choice and ApplyColourScheme reads it, so a choice made after applying has no
 * effect until it is applied again.
 */
#include "ColourScheme.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

#include <cstring>

namespace
{
EColourScheme g_eScheme = EColourScheme::Desktop;
}

// The match is exact and case-sensitive: "dark" sets Dark, while "Dark" returns false and leaves
// scheme as the caller had it. The name must not be null, as strcmp reads it.
bool ParseColourScheme(const char* name, EColourScheme& scheme)
{
    if (std::strcmp(name, "dark") == 0)
        scheme = EColourScheme::Dark;
    else if (std::strcmp(name, "light") == 0)
        scheme = EColourScheme::Light;
    else
        return false;
    return true;
}

void SetColourScheme(EColourScheme scheme)
{
    g_eScheme = scheme;
}

void ApplyColourScheme()
{
    if (g_eScheme == EColourScheme::Desktop)
        return;
    // Fusion draws every control from the palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The light palette comes from the current style, so Fusion has to be installed first.
    QApplication::setPalette(g_eScheme == EColourScheme::Dark ? DarkPalette()
                                                              : QApplication::style()->standardPalette());
}

QPalette DarkPalette()
{
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabledText(127, 127, 127);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 80, 80));
    palette.setColor(QPalette::Link, QColor(90, 160, 240));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Light, QColor(90, 90, 90));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 70));
    palette.setColor(QPalette::Mid, QColor(45, 45, 45));
    palette.setColor(QPalette::Dark, QColor(25, 25, 25));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // The calls above name no colour group and so set the disabled colours too; these overrides
    // must come after them or they would be lost.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // Disabled Light falls from 90 to the window's 53, so whatever is drawn with it merges into
    // the background.
    palette.setColor(QPalette::Disabled, QPalette::Light, window);
    return palette;
}
