#pragma once

// Puts every module-level global back as the program has it when its
// modules' start work begins: Setup at its defaults, no voices and no speech
// devices, no Bouyomi-chan client, an empty dictionary with nothing of it
// reported, empty name and file lists, the Second Life log options and the
// message language at their defaults. Needs no service installed.
void ResetModuleState();
