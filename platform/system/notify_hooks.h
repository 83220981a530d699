// Test hook of the notifications: the next notification connects to the session bus the
// environment names now (a test starts its own bus and service).
#pragma once

namespace pm {
void resetNotifications();
}  // namespace pm
