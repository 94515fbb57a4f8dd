#pragma once
// Assets: clips, images, templates, profiles and the mixer, shared and loaded once per path from
// content/ (engine/data/Assets.h). A field holding one is an Asset<T>.
#include <memory>
#include <string>

namespace sb {

class Resource {
public:
    virtual ~Resource() = default;
    // The path under content/ that it was loaded from (empty for one made in code).
    std::string path;
};

template <class T>
using Asset = std::shared_ptr<T>;

}  // namespace sb
