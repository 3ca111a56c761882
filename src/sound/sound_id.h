// The six samples by name, for code that decides what is due without playing anything itself.
#pragma once

enum class SoundId { SearchOver, ReturnAlert, DoorAlert, AttackAlert, Click, Night };
constexpr int kSoundCount = 6;
