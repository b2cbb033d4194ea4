/*
 * Looks a command up by a linear search from the front, so the first of duplicate ids wins.
 */
#include "platform/CommandTable.h"

#include <algorithm>

const CommandText& FindCommand(const std::vector<CommandText>& commands, int id) {
    // Static, so that the reference returned on a miss outlives the call.
    static const CommandText none;
    auto it = std::find_if(commands.begin(), commands.end(),
                           [id](const CommandText& c) { return c.id == id; });
    return it != commands.end() ? *it : none;
}
