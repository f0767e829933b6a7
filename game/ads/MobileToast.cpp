// Toasts through the device utilities.
#include "game/ads/MobileToast.h"

#include "kits/services/DeviceUtilities.h"

// Turns the yes-or-no length flag into the device service's toast length and forwards the message
// unchanged.
void MobileToast::Show(std::string_view message, bool isLong) {
    rw::services::DeviceUtilities::ShowToast(
        message, isLong ? rw::services::ToastLength::Long : rw::services::ToastLength::Short);
}
