#pragma once
// Wires the board senders straight to a simulated board, without the HID
// layer: frames written from any thread reach the board, and its reports
// wait in a queue until the test hands them to the decoder on its own (the
// user-interface) thread with deliver().

#include "board/boards.h"
#include "board/hal.h"
#include "tests/support/sim_board.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace testing_support {

class SimLink final : public HAL::Link {
public:
    // Installs itself as the senders' link while it lives.
    explicit SimLink(SimBoard& board);
    ~SimLink() override;
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    HAL::Written write(const HAL::Frame& frame, HAL::Connection builtFor) override;
    HAL::Connection connection() const override { return number.load(); }

    // Decodes every report received so far; returns how many.
    std::size_t deliver();

    // A new connection, to `board` (this link's board again, or another),
    // told as the device window's connect tells it: the program learns
    // which board stands behind it and its mailbox starts afresh. The
    // reports of the board before not yet delivered are dropped; frames go
    // to `board` from now on. `board` must outlive the link, or be followed
    // by a connect to one that does.
    void connect(SimBoard& board, HAL::Board name);

    // False drops every frame, as an unplugged board does.
    std::atomic<bool> connected{true};
    // The connection it stands for; another number is another board's.
    std::atomic<HAL::Connection> number{1};

private:
    std::atomic<SimBoard*> board_;
    std::mutex writeMutex_;  // the connection checked and the frame written as one
    std::mutex mutex_;
    std::vector<SimBoard::Report> reports_;
};

}  // namespace testing_support
