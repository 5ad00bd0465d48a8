// Where a file that a run writes for a picture goes: beside the picture, or into an output folder
// (-o), under the name it would have beside the picture, below the output folder in the shape of
// the folders walked from the folder named to the picture. The report takes this rule, and so
// does any other file a run writes for a picture.
#pragma once
#include <string>
#include <string_view>

struct OutputPlace {
    std::string folder;  // the output folder in the code page with its separator, or "" for beside the picture
    size_t walked_from;  // the length of the picture name's part that the output folder stands for
};

// The name beside the picture (its folder's part as the picture's), placed as the rule says.
std::string PlaceWrittenFile(const OutputPlace& place, std::string_view beside_picture);
