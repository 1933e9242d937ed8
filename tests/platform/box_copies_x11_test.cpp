// What the operator copies out of a box on a real X display: the text as
// written, with nothing of what holds a path together on its line.

#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/wait.h"

namespace {

TEST(BoxCopies, WhatTheOperatorCopiesOutOfABoxIsItsTextAsWritten)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    platform::setDialogs(nullptr);
    const QString text = QStringLiteral("The help file Tarnel2_Help.chm was not found: it was looked for as "
                                        "/tmp/orla-help-abcdefgh/deeper/folder/Tarnel2_Help.chm.");
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString copied;
    QString selected;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        if (!testing_support::waitUntil([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->windowHandle() && box->windowHandle()->isExposed();
            })) {
            ADD_FAILURE() << "no box came";
            platform::dialogs().closeAll();
            return;
        }
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            // All of it swept with the mouse, which makes it the display's
            // selection, then copied with the keyboard.
            const QPoint end(label->width() - 1, label->height() - 1);
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, 0));
            QTest::mouseMove(label, end);
            QTest::mouseRelease(label, Qt::LeftButton, {}, end);
            selected = clipboard->text(QClipboard::Selection);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            copied = clipboard->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    platform::dialogs().message("orla_setup", text.toStdString());
    // The sweep ends after the path: the stretch it took is the text's end.
    EXPECT_TRUE(text.endsWith(selected) && selected.contains(QStringLiteral("/tmp/orla-help-abcdefgh/deeper/")))
        << selected.toStdString();
    EXPECT_EQ(copied.toStdString(), selected.toStdString());
}

}  // namespace
