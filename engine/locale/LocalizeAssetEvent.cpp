/*
 * Turns a looked-up path into an asset on another component by running that component's own field
 * reader. The base class calls apply() with the newest text, apply() finds the field by name in
 * the target's type information, and the reader gets the path as JSON together with an
 * AssetContext that does the loading. Load errors end in the log.
 */
#include "engine/locale/LocalizeAssetEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Assets.h"

namespace sb {

namespace {
// Asset paths only: the text of a string table never names an object.
class AssetContext : public ReadContext {
public:
    GameObject* findObject(const std::string&) override { return nullptr; }
    std::shared_ptr<Resource> loadAsset(const std::type_info& type, const std::string& path) override {
        std::string error;
        auto asset = Assets::load(std::type_index(type), path, error);
        if (!asset) fail(error);
        return asset;
    }
};
}  // namespace

void LocalizeAssetEvent::apply(const std::string& path) {
    if (!target) return;
    AssetContext ctx;
    ctx.file = "localisation";
    ctx.objectPath = gameObject()->path();
    ctx.component = "LocalizeAssetEvent";
    ctx.field = field;
    const FieldInfo* f = target->typeInfo()->field(field);
    try {
        // This test comes before the read because f is null for an unknown name. Read-only fields
        // and fields of another kind are turned away here too.
        if (!f || !f->read || f->readOnly || f->kind != std::string("asset"))
            ctx.fail(std::string(target->typeName()) + " has no asset field \"" + field + "\"");
        f->read(*target, Json(path), ctx);
    } catch (const LoadError& e) {
        Log::error(e.what());
    }
}

void LocalizeAssetEvent::describe(TypeBuilder<LocalizeAssetEvent>& t) {
    // Bound through the setter, so that a new reference also starts a look-up.
    t.property("assetReference", &LocalizeAssetEvent::assetReference, &LocalizeAssetEvent::setAssetReference)
        .tooltip("the entry whose text in each language is the asset's path under content/");
    t.field("target", &LocalizeAssetEvent::target).tooltip("the component that gets the asset");
    t.field("field", &LocalizeAssetEvent::field).tooltip("the name of its asset field");
}

static ComponentType<LocalizeAssetEvent> registration("LocalizeAssetEvent");

}  // namespace sb
