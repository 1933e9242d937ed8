/*
 * Opens a document with the program the desktop associates with it. A name containing "://" goes
 * out unchanged as an address, and any other name becomes a local file resolved against the
 * working folder. Calls go through a slot that setDesktop can replace.
 */
#include "platform/desktop.h"

#include "platform/replaceable.h"

#include <QDesktopServices>
#include <QDir>
#include <QString>
#include <QUrl>

namespace platform {
namespace {

class QtDesktop final : public Desktop {
public:
    bool openDocument(const std::string& name) override
    {
        const QString n = QString::fromStdString(name);
        // For example, notes.pdf with the working folder /w opens the file /w/notes.pdf.
        const QUrl url = n.contains(QLatin1String("://")) ? QUrl(n)
                                                          : QUrl::fromLocalFile(QString::fromStdString(documentPath(name)));
        return QDesktopServices::openUrl(url);
    }
};

QtDesktop g_qt;
Replaceable<Desktop> g_current(g_qt);

}  // namespace

std::string documentPath(const std::string& name)
{
    return QDir::current().absoluteFilePath(QString::fromStdString(name)).toStdString();
}

Desktop& desktop() { return g_current.get(); }

void setDesktop(Desktop* replacement) { g_current.set(replacement); }

}  // namespace platform
