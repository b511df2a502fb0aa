#pragma once

#include <QString>

// The document stores nothing and is never modified; it only gives the main
// window the first half of its caption.
class CVXB2710Doc
{
public:
    void OnNewDocument();
    const QString& GetTitle() const;

private:
    QString m_strTitle;
};
