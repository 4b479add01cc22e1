#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QTextBrowser;

namespace lmx {

// Dialog 171 "О программе": the about page in a browser area filling the box. A click on the
// page's "ButtonOK" closes it as OK; links go to the user's browser and mail program.
class CMyAbout : public QDialog
{
    Q_OBJECT

public:
    explicit CMyAbout(QWidget* parent = nullptr);

    // The page as the program ships it.
    static QString pageHtml();
    QTextBrowser* browser() const { return m_browser; }
    // Tests: where links go instead of the desktop.
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_openLink = std::move(opener); }

private:
    void onAnchorClicked(const QUrl& url);

    QTextBrowser* m_browser;
    std::function<void(const QUrl&)> m_openLink;
};

} // namespace lmx
