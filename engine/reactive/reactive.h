#pragma once
// The reactive layer in one include: subscriptions and their owners, streams and subjects, properties,
// the message broker, and the streams driven by the Engine's frame.
#include "engine/reactive/disposable.h"
#include "engine/reactive/frame_streams.h"
#include "engine/reactive/message_broker.h"
#include "engine/reactive/observable.h"
#include "engine/reactive/reactive_property.h"
