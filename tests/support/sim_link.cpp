/*
 * Connects the program's frame senders to a SimBoard without HID. write() turns each frame into a
 * 9-byte report for the board. Board reports queue under mutex_ until deliver() decodes them.
 */
#include "tests/support/sim_link.h"

#include <algorithm>

namespace testing_support {

namespace {

void listen(SimBoard& board, std::mutex& mutex, std::vector<SimBoard::Report>& reports)
{
    board.setOutput([&mutex, &reports](const SimBoard::Report& r) {
        std::lock_guard lock(mutex);
        reports.push_back(r);
    });
}

}  // namespace

SimLink::SimLink(SimBoard& board) : board_(&board)
{
    listen(board, mutex_, reports_);
    HAL::SET_LINK(this);
}

SimLink::~SimLink()
{
    HAL::SET_LINK(nullptr);
    // Clearing the callback stops the board from pushing into this link's queue after it is
    // destroyed.
    board_.load()->setOutput(nullptr);
}

void SimLink::connect(SimBoard& board, HAL::Board name)
{
    board_.load()->setOutput(nullptr);
    {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }
    listen(board, mutex_, reports_);
    {
        // No write meets half a switch: its check and its board are one.
        std::lock_guard lock(writeMutex_);
        // The board and the number change under writeMutex_, so a write sees both old or both new.
        board_ = &board;
        number = number.load() + 1;
    }
    HAL::CONNECTED(number.load(), std::move(name));
}

HAL::Written SimLink::write(const HAL::Frame& frame, HAL::Connection builtFor)
{
    std::lock_guard lock(writeMutex_);
    if (!belongs(builtFor, number.load()) || !connected.load())
        return HAL::Written::Dropped;
    // Byte 0 is the report id, left at 0. The frame's 8 bytes follow it.
    std::uint8_t report[9] = {0};
    std::copy(frame.begin(), frame.end(), report + 1);
    const int taken = board_.load()->onWrite(report, sizeof report);
    // A short write (for example 4 bytes taken, or -1) counts as Failed, not WentOut.
    return taken == static_cast<int>(sizeof report) ? HAL::Written::WentOut : HAL::Written::Failed;
}

std::size_t SimLink::deliver()
{
    std::vector<SimBoard::Report> got;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the queue, so decoding runs without holding the lock.
        got.swap(reports_);
    }
    for (const auto& r : got)
        HAL::DECODE(r.data() + 1, r.size() - 1);
    return got.size();
}

}  // namespace testing_support
