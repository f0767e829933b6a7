// A short line of text shown on screen for a moment (the device's toast).
//
// Usage:
//   MobileToast::Show("Sorry, No Internet Connection!", true);   // long
//
// Contract: queues the toast with the device utilities; short or long as asked.
#pragma once

#include <string_view>

class MobileToast {
public:
    MobileToast() = delete;
    static void Show(std::string_view message, bool isLong);
};
