/*
 * Records which board stands behind the last connection made and, when a new one comes up, moves
 * the reply the previous connection left unread out of the mailbox. TAKE_REPLY_OF can then still
 * hand that reply over once. One static record under one mutex holds it all.
 */
#include "board/boards.h"

#include <mutex>

namespace HAL {
namespace {

struct Named {
    std::mutex mutex;
    Connection connection = 0;  // the connection made last
    Board board;
    Connection leftBy = 0;  // the connection before it, and the reply it left unread
    std::uint32_t left = 0;
};

Named& named()
{
    static Named n;
    return n;
}

}  // namespace

void CONNECTED(Connection c, Board board)
{
    Named& n = named();
    std::lock_guard lock(n.mutex);
    n.leftBy = n.connection;
    // Emptying the mailbox here gives the new connection a clean one while keeping the old reply.
    n.left = HW_CONFIG_RECEIVED.exchange(0, std::memory_order_acq_rel);
    n.connection = c;
    n.board = std::move(board);
}

std::optional<Board> BOARD_OF(Connection c)
{
    Named& n = named();
    std::lock_guard lock(n.mutex);
    if (c == 0 || c != n.connection)
        return std::nullopt;
    return n.board;
}

bool TAKE_REPLY_OF(std::uint32_t code, Connection c)
{
    Named& n = named();
    {
        std::lock_guard lock(n.mutex);
        // A kept reply is taken at most once, and only by the connection just replaced. Otherwise
        // the live mailbox answers, but only while `c` is current.
        if (code != 0 && c != 0 && n.leftBy == c && c != n.connection && n.left == code) {
            n.left = 0;
            return true;
        }
    }
    return CURRENT_CONNECTION() == c && TAKE_REPLY(code);
}

void RESET_BOARDS()
{
    Named& n = named();
    std::lock_guard lock(n.mutex);
    n.connection = n.leftBy = 0;
    n.left = 0;
    n.board = {};
}

}  // namespace HAL
