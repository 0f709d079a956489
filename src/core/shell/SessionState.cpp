/*
 * Gives the process one SessionState, built on the first call and shared afterwards.
 */
#include "core/shell/SessionState.h"

SessionState& Session()
{
    static SessionState state;
    return state;
}
