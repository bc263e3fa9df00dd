// Row maps run one after another on a row, and the tables among them fused.
#include "row_map_chain.h"

#include <algorithm>

namespace bmpfx {

void ChannelRows::MapRow(int, const Rgba* source, Rgba* out) const {
    std::transform(source, source + width_, out,
                   [this](Rgba p) { return MapChannels(p, tables_); });
}

void AppendTables(RowMaps& maps, int width, int height, const ChannelTables& tables) {
    const auto* last = maps.empty() ? nullptr : dynamic_cast<const ChannelRows*>(maps.back().get());
    if (last != nullptr) {
        // Composed tables give each byte what the tables in turn give it.
        maps.back() = std::make_shared<ChannelRows>(width, height, Then(last->Tables(), tables));
    } else {
        maps.push_back(std::make_shared<ChannelRows>(width, height, tables));
    }
}

RowMapChain::RowMapChain(const RowMaps& maps, int width)
    : maps_(maps), sourceWidth_(width), widest_(static_cast<std::size_t>(width)) {
    for (const auto& map : maps) {
        newImage_ = newImage_ || map->NewImage();
        widest_ = std::max(widest_, static_cast<std::size_t>(map->Width()));
    }
}

int RowMapChain::SourceRow(int y) const {
    for (std::size_t k = maps_.size(); k-- > 0 && y >= 0;)
        y = maps_[k]->SourceRow(y);
    return y;
}

const Rgba* RowMapChain::RunFirst(std::size_t count, int y, const Rgba* source,
                                  const BgraPixel* decoded, Rgba* work) const {
    if (count == 0) return source;
    const RowMap& map = *maps_[count - 1];
    const int from = map.SourceRow(y);
    // The rows pass back and forth between the two halves of the work.
    Rgba* const out = work + ((count - 1) % 2) * widest_;
    if (count == 1 && decoded != nullptr && from >= 0) {
        map.MapDecodedRow(y, decoded, sourceWidth_, work + WorkPixels(), out);
        return out;
    }
    const Rgba* const in = from < 0 ? nullptr : RunFirst(count - 1, from, source, decoded, work);
    map.MapRow(y, in, out);
    return out;
}

}  // namespace bmpfx
