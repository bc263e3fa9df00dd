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
    : maps_(maps), below_(maps.size(), 0), widest_(static_cast<std::size_t>(width)) {
    for (std::size_t k = maps.size(); k-- > 0;) {
        below_[k] = top_;
        top_ += maps[k]->Top();
    }
    for (const auto& map : maps) {
        newImage_ = newImage_ || map->NewImage();
        widest_ = std::max(widest_, static_cast<std::size_t>(map->Width()));
    }
}

const Rgba* RowMapChain::Run(int y, const Rgba* source, Rgba* work) const {
    // The rows pass back and forth between the two halves of the work.
    const Rgba* in = source;
    for (std::size_t k = 0; k < maps_.size(); ++k) {
        Rgba* const out = work + (k % 2) * widest_;
        maps_[k]->MapRow(y + below_[k], in, out);
        in = out;
    }
    return in;
}

}  // namespace bmpfx
