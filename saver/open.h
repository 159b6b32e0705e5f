#pragma once
// The dialog that asks for a picture: a text field with its path and a list
// of the pictures in a folder. Tab goes between them and the buttons; in
// the list the arrows choose and put the path in the field, Enter opens.

#include <string>

// Answers the path chosen, or "" when the user cancelled. A path naming a
// directory lists that directory instead and asks again; `folder` (a prefix
// ending in "\") is the one listed first and the one listed last on return.
std::string AskPicture(std::string& folder);
