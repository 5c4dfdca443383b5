/*
 * Builds poll lists by value, each click as a down and an up poll, and joins them in the order
 * given.
 */
#include "support/dialog_clicks.h"

std::vector<PointerPoll> click(int x, int y, int buttons) {
    return {PointerPoll{buttons, x, y}, PointerPoll{0, x, y}};
}

std::vector<PointerPoll> idle_poll(int x, int y) { return {PointerPoll{0, x, y}}; }

std::vector<PointerPoll> script(std::initializer_list<std::vector<PointerPoll>> pieces) {
    std::vector<PointerPoll> polls;
    for (const std::vector<PointerPoll>& piece : pieces) polls.insert(polls.end(), piece.begin(), piece.end());
    return polls;
}
