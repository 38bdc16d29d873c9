// A fresh competition in MiVPartida: the player's country and nine others,
// fourteen athletes per team with drawn skins and models, the minimum marks,
// and the first event of each group open.
#pragma once

// Reads team_sex, team_country, split_mode, team_country_p2 and hidden_flags[0].
void Arcade_Genera_Partida();
