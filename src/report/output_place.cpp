/*
 * Swaps the first walked_from characters of a name for the output folder, when one is given.
 */
#include "report/output_place.h"
#include <algorithm>

std::string PlaceWrittenFile(const OutputPlace& place, std::string_view beside_picture) {
    if (place.folder.empty()) return std::string(beside_picture);
    // Clamped, since substr throws when its start lies past the end.
    return place.folder + std::string(beside_picture.substr(std::min(place.walked_from, beside_picture.size())));
}
