// The toolkit's own boxes, as the operator meets them.

#include "platform/dialogs.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::DefaultButton;

std::vector<QMessageBox*> boxesShown()
{
    std::vector<QMessageBox*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            shown.push_back(box);
    return shown;
}

// The operator in front of the boxes: looks every few milliseconds while a
// box is up, notes each box as it comes, and acts on what is shown. Boxes
// that lie over each other, or that are never done, fail the test and are
// closed, so it ends.
class Operator {
public:
    explicit Operator(std::function<void(const std::vector<QMessageBox*>&)> act) : act_(std::move(act))
    {
        QObject::connect(&look_, &QTimer::timeout, [this] { lookAt(boxesShown()); });
        look_.start(5);
    }

    std::vector<std::string> seen;  // each box's text, as it came

private:
    void lookAt(const std::vector<QMessageBox*>& shown)
    {
        for (QMessageBox* box : shown) {
            if (std::find(noted_.begin(), noted_.end(), box) == noted_.end()) {
                noted_.push_back(box);
                seen.push_back(box->text().toStdString());
            }
        }
        if (shown.size() > 1 || std::chrono::steady_clock::now() > until_) {
            ADD_FAILURE() << (shown.size() > 1 ? "a box lay over another" : "the boxes were never done");
            platform::dialogs().closeAll();
            return;
        }
        act_(shown);
    }

    std::function<void(const std::vector<QMessageBox*>&)> act_;
    QTimer look_;
    const std::chrono::steady_clock::time_point until_ = std::chrono::steady_clock::now() + testing_support::kPatience;
    std::vector<QMessageBox*> noted_;
};

// Enter alone, pressed on the box as it opens, answers the question's
// default button.
TEST(ToolkitDialogs, EnterAloneAnswersTheQuestionsDefaultButton)
{
    platform::setDialogs(nullptr);  // the toolkit's boxes
    const struct {
        DefaultButton defaultButton;
        bool yes;
    } cases[] = {{DefaultButton::No, false}, {DefaultButton::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yes ? "Yes the default" : "No the default");
        QTimer::singleShot(0, [] {
            QMessageBox* box = nullptr;
            if (!testing_support::waitUntil([&] {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box && box->isVisible();
                })) {
                ADD_FAILURE() << "no box came";
                platform::dialogs().closeAll();
                return;
            }
            // Where the keyboard's Enter goes: the box's focused button.
            QWidget* focused = box->focusWidget();
            QTest::keyClick(focused ? focused : box, Qt::Key_Return);
        });
        EXPECT_EQ(platform::dialogs().askYesNo("Confirm", "Write it?", c.defaultButton), c.yes);
        platform::dialogs().reopen();
    }
}

// Asks for a box the next time the user-interface thread is free, as a
// failure on another thread does; counts the asks and the returns.
struct Later {
    void ask(std::function<void()> box)
    {
        ++posted;
        QTimer::singleShot(0, [this, box = std::move(box)] {
            ++asked;
            box();
            ++returned;
        });
    }
    int posted = 0;
    int asked = 0;
    int returned = 0;
};

// Two boxes that come one after the other while another is up (the "USB
// Error" of a failed write, and the set-up that failed with it) each wait for
// their turn: the operator reads every one, one at a time, and each call
// returns once its box is answered.
TEST(ToolkitDialogs, ABoxThatComesWhileAnotherIsUpWaitsUntilThatOneIsAnswered)
{
    platform::setDialogs(nullptr);
    Later later;
    Operator op([&](const std::vector<QMessageBox*>& shown) {
        if (later.posted < 2 && later.posted == later.asked && shown.size() == 1) {
            const char* text = later.posted == 0 ? "second" : "third";
            later.ask([text] { platform::dialogs().message("Later", text); });
        } else if (later.asked == 2 && shown.size() == 1) {
            // Each was either shown at once as it was asked for, or waits.
            shown.front()->button(QMessageBox::Ok)->click();
        }
    });
    platform::dialogs().message("First", "first");
    EXPECT_EQ(later.returned, 2);
    ASSERT_FALSE(op.seen.empty());
    EXPECT_EQ(op.seen.front(), "first");
    std::sort(op.seen.begin() + 1, op.seen.end());
    EXPECT_EQ(op.seen, (std::vector<std::string>{"first", "second", "third"}));
}

// The program's end closes the box up and those waiting for their turn,
// which are never shown: a message counts as read, a question as No.
TEST(ToolkitDialogs, TheEndClosesTheBoxUpAndThoseWaitingForTheirTurn)
{
    platform::setDialogs(nullptr);
    Later later;
    bool laterYes = true;
    Operator op([&](const std::vector<QMessageBox*>& shown) {
        if (later.posted == 0 && shown.size() == 1)
            later.ask([] { platform::dialogs().message("Later", "a message"); });
        else if (later.posted == 1 && later.asked == 1)
            later.ask([&] { laterYes = platform::dialogs().askYesNo("Later", "a question?"); });
        else if (later.asked == 2)
            platform::dialogs().closeAll();
    });
    EXPECT_FALSE(platform::dialogs().askYesNo("First", "first?"));
    EXPECT_EQ(later.returned, 2);
    EXPECT_FALSE(laterYes);
    EXPECT_EQ(op.seen, std::vector<std::string>{"first?"});
    EXPECT_TRUE(boxesShown().empty());
    platform::dialogs().reopen();
}

// The lines of a box's text as the box paints them, without the marks that
// hold words together.
std::vector<std::string> linesOf(const QMessageBox& box)
{
    std::vector<std::string> lines;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return lines;
    label->grab();  // laid out as painted, not as last measured
    const auto* text = label->findChild<QTextDocument*>();
    if (!text)
        return lines;
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back(b.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).toStdString());
        }
    }
    return lines;
}

// A path or an address in a box lies whole on one line, wherever the text
// around it would have the line break, and the text reads as written.
TEST(ToolkitDialogs, APathInABoxIsNeverBrokenAcrossLines)
{
    platform::setDialogs(nullptr);
    const struct Case {
        std::string text;
        std::string whole;
    } cases[] = {
        {"The help file Tarnel2_Help.chm was not found: it was looked for as "
         "/tmp/orla-help-abcdefgh/deeper/folder/Tarnel2_Help.chm.",
         "/tmp/orla-help-abcdefgh/deeper/folder/Tarnel2_Help.chm."},
        {"No program on this desktop opens the help file /home/you/telescope/orla-setup/Tarnel2_Help.chm.",
         "/home/you/telescope/orla-setup/Tarnel2_Help.chm."},
        {"The objects could not be read from the preselect list "
         "/home/you/sky-lists/objects-of-a-winter-night.psl:\nPermission denied",
         "/home/you/sky-lists/objects-of-a-winter-night.psl:"},
        {"No program on this desktop opens the address https://example.org/orla-setup/docs/readme-first.html.",
         "https://example.org/orla-setup/docs/readme-first.html."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string shownText;
        std::vector<std::string> lines;
        Operator op([&](const std::vector<QMessageBox*>& shown) {
            if (shown.size() != 1)
                return;
            shownText = shown.front()->text().remove(QChar(0x2060)).toStdString();
            lines = linesOf(*shown.front());
            shown.front()->button(QMessageBox::Ok)->click();
        });
        platform::dialogs().message("orla_setup", c.text);
        EXPECT_EQ(shownText, c.text);
        ASSERT_GT(lines.size(), 1u) << "the text fits on one line: no break to look at";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.whole) != std::string::npos; }))
            << testing::PrintToString(lines);
    }
}

}  // namespace
