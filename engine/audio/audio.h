#pragma once
// Sound: clips, sources on objects, and the mix the device pulls from.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
