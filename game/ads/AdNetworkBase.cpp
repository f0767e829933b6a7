// AdNetworkBase has no behaviour of its own; the adapters supply it.
#include "game/ads/AdNetworkBase.h"
