/*
 * A window that registers as the bus's Control handle and hands each bus message to the matching
 * CONTROL handler on the user-interface thread; closing it calls CTRL_CLOSE first.
 */
#include "board/ctrl_view.h"

#include "board/control.h"
#include "board/control_states.h"
#include "core/names.h"

#include <QCloseEvent>

Tctrl::Tctrl(QWidget* parent) : SignalReceiver<QWidget>(parent)
{
    setObjectName("ctrl");
    setWindowTitle("ctrl");
    // Registered here so that button, power and other messages sent to bus::Control reach this
    // window's onSignal.
    ADD_HANDLE(bus::Control, this);
}

void Tctrl::onSignal(const SignalEvent& message)
{
    switch (message.message()) {
    case WM_POINT_MESSAGE: CONTROL::ONPOINT(message.point()); break;
    case WM_STOP_MESSAGE: CONTROL::ONSTOP(); break;
    case WM_TRACK_MESSAGE: CONTROL::ONTRACK(); break;
    case WM_BUTTON_MESSAGE: CONTROL::ONBUTTON(message.hw()); break;
    case WM_POWER_MESSAGE: CONTROL::ONPOWER(message.param()); break;
    case WM_CAL_MESSAGE: CONTROL::ONCALIBRATE(message.point()); break;
    case WM_IO_MESSAGE: CONTROL::ONIO(message.hw()); break;
    case WM_PARK_MESSAGE: CONTROL::ONPARK(); break;
    case WM_UNPARK_MESSAGE: CONTROL::ONUNPARK(message.point()); break;
    case WM_STATUS_MESSAGE: break;  // accepted, no effect
    // Message types not listed are ignored.
    default: break;
    }
}

void Tctrl::closeEvent(QCloseEvent* event)
{
    CONTROL::CTRL_CLOSE();
    QWidget::closeEvent(event);
}
