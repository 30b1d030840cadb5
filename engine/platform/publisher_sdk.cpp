#include "engine/platform/publisher_sdk.h"

#include "engine/core/log.h"

namespace engine {

namespace {
IPublisherSdk* g_sdk = nullptr;
}

IPublisherSdk& IPublisherSdk::Instance() {
  static LocalPublisherSdk fallback;
  return g_sdk ? *g_sdk : fallback;
}

void IPublisherSdk::SetInstance(IPublisherSdk* sdk) { g_sdk = sdk; }

void LocalPublisherSdk::CheckInternetConnection() {
  ++checks_;
  if (!online_) Log("SDK: no internet connection");
}

}  // namespace engine
