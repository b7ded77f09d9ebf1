#pragma once
// The game's store page, opened by the rating and update prompts.
#include <string>

// "market://details?id=" followed by the application's identifier.
std::string StorePageLink();
// Plays the accept sound and opens the store page.
void OpenStorePage();
