#pragma once
// Which board stands behind a connection, and the replies each connection
// left unread. A board connected again (the device window connects anew when
// another device is plugged in) gets a new connection number but keeps its
// name, so what was begun with it can go on; another board's name differs.

#include "board/hal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace HAL {

// A board across its connections: its device path and serial number.
struct Board {
    std::string path, serial;
    bool operator==(const Board&) const = default;
};

// Whoever makes a connection tells it here, on the user-interface thread,
// before any report of it is decoded: `board` stands behind connection `c`
// from now on, and the mailbox is this connection's, empty. A reply the
// connection before left in it is kept for TAKE_REPLY_OF.
void CONNECTED(Connection c, Board board);
// The board behind `c` when `c` is the connection made last; any thread.
std::optional<Board> BOARD_OF(Connection c);
// Takes the reply `code` if connection `c` sent it: from the mailbox while
// `c` is up, or as left unread when the next connection was made.
bool TAKE_REPLY_OF(std::uint32_t code, Connection c);
// No board named and no reply kept (tests).
void RESET_BOARDS();

}  // namespace HAL
