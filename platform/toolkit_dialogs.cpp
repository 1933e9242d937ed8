#include "platform/toolkit_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// No line breaks on either side of it, and it has no width.
constexpr QChar kWordJoiner(0x2060);

// The toolkit's word wrap may break a line after any "/" or "-": a path
// would begin at the end of one line and go on at the next ("... as /",
// then "tmp/..."), and what the operator reads there is no path. A word with
// a "/" in it (a path, an address) is held together on one line; the box
// grows to fit it as far as the screen lets it.
QString keepPathsWhole(const QString& text)
{
    std::vector<bool> inside(static_cast<std::size_t>(text.size()) + 1, false);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (QStringView(text).mid(start, end - start).contains(u'/'))
            std::fill(inside.begin() + start + 1, inside.begin() + end, true);
        start = end + 1;
    }
    QString kept;
    qsizetype from = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        if (!inside[static_cast<std::size_t>(at)])
            continue;
        kept += QStringView(text).mid(from, at - from);
        kept += kWordJoiner;
        from = at;
    }
    kept += QStringView(text).mid(from);
    return kept;
}

// The joiners are for the layout alone: a text copied out of a box (a
// selection, with the keyboard or the menu) is the text as written. Only the
// program's own copies are looked at; another program's is never fetched.
void keepCopiesPlain(QClipboard& clipboard)
{
    QObject::connect(&clipboard, &QClipboard::changed, &clipboard, [&clipboard](QClipboard::Mode mode) {
        const bool ours = mode == QClipboard::Clipboard ? clipboard.ownsClipboard()
                          : mode == QClipboard::Selection ? clipboard.ownsSelection()
                                                          : clipboard.ownsFindBuffer();
        const QMimeData* data = ours ? clipboard.mimeData(mode) : nullptr;
        if (!data || !data->hasText() || !data->text().contains(kWordJoiner))
            return;
        QString text = data->text();
        clipboard.setText(text.remove(kWordJoiner), mode);
    });
}

class QtDialogs final : public OperatorDialogs {
public:
    void message(const std::string& title, const std::string& text) override
    {
        show(QMessageBox::Information, title, text, QMessageBox::Ok);
    }

    bool askYesNo(const std::string& title, const std::string& text, DefaultButton defaultButton) override
    {
        return show(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    defaultButton == DefaultButton::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
    }

    std::optional<std::string> openFile(const OpenFileRequest& request) override
    {
        if (!awaitTurn())
            return std::nullopt;
        QFileDialog d(owner(), QString::fromStdString(request.title), QString::fromStdString(request.folder));
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        d.setNameFilters(QString::fromStdString(request.filter).split(QStringLiteral(";;")));
        return chosen(d);
    }

    std::optional<std::string> saveFile(const SaveFileRequest& request) override
    {
        if (!awaitTurn())
            return std::nullopt;
        QFileDialog d(owner(), QString::fromStdString(request.title));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setOption(QFileDialog::DontConfirmOverwrite);
        d.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
        if (!request.proposedName.empty())
            d.selectFile(QString::fromStdString(request.proposedName));
        return chosen(d);
    }

    void closeAll() override
    {
        closing_ = true;
        for (const QPointer<QDialog>& d : open_) {
            if (d)
                d->done(closingAnswer(*d));
        }
        // Those still waiting for their turn are answered without being shown.
        for (Turn* t : waiting_) {
            t->cancelled = true;
            t->loop.quit();
        }
    }

    void reopen() override { closing_ = false; }

private:
    int show(QMessageBox::Icon icon, const std::string& title, const std::string& text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
    {
        if (!awaitTurn())
            return closingAnswer(buttons);
        if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard != copiesKeptPlain_) {
            copiesKeptPlain_ = clipboard;
            keepCopiesPlain(*clipboard);
        }
        QMessageBox box(icon, QString::fromStdString(title), QString(), buttons, owner());
        // The program's texts are plain: a name with a "<" in it shows as it is.
        box.setTextFormat(Qt::PlainText);
        box.setText(keepPathsWhole(QString::fromStdString(text)));
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        return run(box);
    }

    std::optional<std::string> chosen(QFileDialog& d)
    {
        if (run(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
            return std::nullopt;
        // The file system's own bytes, as the program opens them.
        return QFile::encodeName(d.selectedFiles().front()).toStdString();
    }

    // What a box answers when the program closes: OK, No for a question,
    // Cancel for a file dialog.
    static int closingAnswer(QMessageBox::StandardButtons buttons)
    {
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
    static int closingAnswer(const QDialog& d)
    {
        if (const auto* box = qobject_cast<const QMessageBox*>(&d))
            return closingAnswer(box->standardButtons());
        return QDialog::Rejected;
    }

    // Whether the box may be shown: not once the program closes. One that
    // comes while another is up (a failed write's "USB Error" and the set-up
    // that failed with it) waits until the operator has answered that one:
    // shown at once it would lie right over it, both placed over the same
    // window, whatever a window manager makes of them.
    bool awaitTurn()
    {
        if (closing_)
            return false;
        if (!anyShown())
            return true;
        Turn turn;
        waiting_.push_back(&turn);
        turn.loop.exec();
        std::erase(waiting_, &turn);
        return !turn.cancelled && !closing_;
    }

    bool anyShown() const
    {
        return std::any_of(open_.begin(), open_.end(), [](const QPointer<QDialog>& d) { return d && d->isVisible(); });
    }

    // A box answered. The box that answered it still waits in its exec(),
    // below those that came meanwhile: the last of them to come, the only
    // one whose wait can end now, takes its turn.
    void answered()
    {
        if (!anyShown() && !waiting_.empty())
            waiting_.back()->loop.quit();
    }

    // The window a box belongs to: the active one, or where that is a box
    // already answered (the window system may not have moved the activation
    // yet), the window that one belongs to.
    static QWidget* owner()
    {
        QWidget* w = QApplication::activeWindow();
        while (w && !w->isVisible())
            w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        return w;
    }

    int run(QDialog& d)
    {
        open_.push_back(&d);
        QObject::connect(&d, &QDialog::finished, &d, [this] { answered(); });
        const int answer = d.exec();
        std::erase_if(open_, [&](const QPointer<QDialog>& b) { return !b || b == &d; });
        return answer;
    }

    struct Turn {
        QEventLoop loop;
        bool cancelled = false;
    };

    // User-interface thread only, as every box.
    std::vector<QPointer<QDialog>> open_;  // innermost last
    std::vector<Turn*> waiting_;           // innermost last
    bool closing_ = false;
    QPointer<QClipboard> copiesKeptPlain_;
};

QtDialogs g_qt;

}  // namespace

void useToolkitDialogs() { setRealDialogs(&g_qt); }

}  // namespace platform
