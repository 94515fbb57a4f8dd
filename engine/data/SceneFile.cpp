/*
 * Turns scene and template JSON into live objects, and live objects back into JSON for a dump.
 * Reading takes two passes over one parsed document: the first builds the object tree and queues
 * each listed component with its JSON entry, the second fills the queued components' fields. A
 * field can therefore refer to an object that stands later in the file. Overrides are written into
 * the document before the first pass, so they meet the same checks as the file's own values.
 * Errors inside the passes travel as exceptions; scene reading turns them into a returned string,
 * template instantiation into a log line and a null result.
 */
#include "engine/data/SceneFile.h"

#include <cstdio>
#include <fstream>
#include <map>

#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Tags.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"

namespace sb {
namespace sceneio {

namespace {

// The map is built on the first call, so a SettingDeclaration in another source file can register
// its key during static initialization, whichever file is initialized first.
std::map<std::string, SettingCheck>& settingChecks() {
    static std::map<std::string, SettingCheck> checks;
    return checks;
}

// Serves one scene text or one template instance. The inherited objectPath, component and field
// say where reading stands and must be kept current, because error messages are made from them.
// The JSON being read must stay alive and unchanged until setFields has run.
class Reader : public ReadContext {
public:
    Reader(Scene& scene, std::string fileLabel) : scene_(scene) { file = std::move(fileLabel); }

    // Inside a template, paths starting with the template root's name resolve within it.
    GameObject* templateRoot = nullptr;

    GameObject* findObject(const std::string& path) override {
        if (templateRoot) {
            const std::string& rootName = templateRoot->name();
            if (path == rootName) return templateRoot;
            // The '/' test keeps a root named "Door" from claiming "Doorway/Handle". For
            // "Door/Hinge/Handle" the rest is "Hinge/Handle", walked one name at a time from the
            // root's transform.
            if (path.size() > rootName.size() && path.compare(0, rootName.size(), rootName) == 0 &&
                path[rootName.size()] == '/') {
                GameObject* o = templateRoot;
                std::string rest = path.substr(rootName.size() + 1);
                size_t start = 0;
                // start may equal the length of rest, so a path ending in '/' gets a last lookup
                // with an empty name. A missing child makes o null and ends the walk.
                while (o && start <= rest.size()) {
                    size_t slash = rest.find('/', start);
                    std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    Transform* child = o->transform()->find(name);
                    o = child ? child->gameObject() : nullptr;
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                // A path that fails inside the template is not an error yet: the whole path is
                // tried again from the scene.
                if (o) return o;
            }
        }
        return scene_.find(path);
    }

    std::shared_ptr<Resource> loadAsset(const std::type_info& type, const std::string& path) override {
        std::string error;
        auto r = Assets::load(std::type_index(type), path, error);
        // A null result becomes an exception here, so a field's reader that gets a value back need
        // not test it.
        if (!r) fail(error);
        return r;
    }

    // A component waiting for its fields. entry points into the parsed document and owns nothing;
    // objectPath is a copy, since the reader's own has moved on by the time setFields runs.
    struct PendingFields {
        Component* component;
        const Json* entry;
        std::string objectPath;
    };

    // How deep the objects being read stand (a template's under its parent), and the first object
    // made, which a failed template takes away with everything made under it.
    int depth = 0;
    GameObject* firstMade = nullptr;

    // Builds one entry and, by recursion, its children; component fields wait for setFields. Name,
    // keys and depth are checked before the object is made, but a later failure leaves it in the
    // scene, so the caller must discard the scene or destroy firstMade.
    GameObject* createObject(const Json& entry, Transform* parent, const std::string& parentPath, bool forceInactive) {
        objectPath = parentPath;
        component.clear();
        field.clear();
        // A scene root has depth 0, so depth 1999 is the last one accepted and 2000 is refused.
        if (depth >= kMaxHierarchyDepth) fail("objects nested deeper than " + std::to_string(kMaxHierarchyDepth));
        if (!entry.is_object()) fail("an object must be a JSON object, got " + jsonKindName(entry));
        if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
            fail("an object needs a \"name\"");
        std::string name = entry["name"].get<std::string>();
        // Paths are split at '/', so a name containing one could not be found by path.
        if (name.find('/') != std::string::npos) fail("object name \"" + name + "\" may not contain '/'");
        objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        // Unknown keys are refused rather than skipped, so a misspelt "postion" gives an error
        // instead of an object left at its default place.
        for (auto& [key, value] : entry.items()) {
            static const char* known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                          "components", "children"};
            bool ok = false;
            for (auto* k : known) ok = ok || key == k;
            if (!ok) fail("unknown key \"" + key + "\"");
        }
        GameObject* o = scene_.createObject(name, parent);
        if (!firstMade) firstMade = o;
        if (forceInactive) o->setActive(false);
        if (entry.contains("tag")) {
            field = "tag";
            if (!entry["tag"].is_string() || !Tags::isKnown(entry["tag"].get<std::string>()))
                fail("unknown tag " + entry["tag"].dump());
            o->setTag(entry["tag"].get<std::string>());
        }
        if (entry.contains("layer")) {
            field = "layer";
            const Json& l = entry["layer"];
            // The range test is made on the long long, before narrowing: 4294967296 is refused
            // instead of wrapping to layer 0. A number such as 2.0 is not an integer in JSON terms
            // and ends as an unknown layer.
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < Layers::kCount)
                o->setLayer(int(l.get<long long>()));
            else if (l.is_string() && Layers::fromName(l.get<std::string>()))
                o->setLayer(*Layers::fromName(l.get<std::string>()));
            else
                fail("unknown layer " + l.dump());
        }
        Vec3 v;
        if (entry.contains("position")) {
            field = "position";
            checkRange(entry["position"], {-kMaxCoordinate, kMaxCoordinate});
            FieldTraits<Vec3>::read(v, entry["position"], *this);
            o->transform()->setLocalPosition(v);
        }
        if (entry.contains("rotation")) {
            field = "rotation";
            FieldTraits<Vec3>::read(v, entry["rotation"], *this);
            o->transform()->setLocalEulerAngles(v);
        }
        if (entry.contains("scale")) {
            field = "scale";
            checkRange(entry["scale"], {-kMaxCoordinate, kMaxCoordinate});
            FieldTraits<Vec3>::read(v, entry["scale"], *this);
            o->transform()->setLocalScale(v);
        }
        // Read here but applied only at the end, once components and children exist. With
        // forceInactive it is not applied at all; instantiate does that after the fields are set.
        bool active = true;
        if (entry.contains("active")) {
            field = "active";
            FieldTraits<bool>::read(active, entry["active"], *this);
        }
        // Without this, an error in the component list would still name the last field read above.
        field.clear();
        if (entry.contains("components")) {
            if (!entry["components"].is_array()) fail("\"components\" must be a list");
            for (auto& c : entry["components"]) {
                // Cleared for each entry, so a second entry without a type is not reported under
                // the first one's name.
                component.clear();
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    fail("a component needs a \"type\"");
                std::string typeName = c["type"].get<std::string>();
                component = typeName;
                const TypeInfo* type = TypeRegistry::find(typeName);
                if (!type) fail("unknown component type \"" + typeName + "\"");
                // Abstract types are registered without a create function. The Transform is
                // already on the object and gets its values from the position, rotation and scale
                // keys.
                if (!type->create || typeName == "Transform") fail("\"" + typeName + "\" cannot be added in a file");
                Component* added = o->addComponentOnly(*type);
                pending_.push_back({added, &c, objectPath});
            }
            component.clear();
            // Runs once after the whole list, when components that stand later in the file are
            // already on the object and can meet a requirement of an earlier one.
            o->addMissingRequirements();
        }
        if (entry.contains("children")) {
            if (!entry["children"].is_array()) fail("\"children\" must be a list");
            // A copy is needed because the recursive calls take the path by reference and
            // overwrite objectPath. If objectPath itself were passed, the second child B of Root
            // would become "Root/A/B" after its sibling A.
            std::string myPath = objectPath;
            ++depth;
            // Children get forceInactive false, also in a template, so each applies its own
            // "active"; only the template's root is held back.
            for (auto& child : entry["children"]) createObject(child, o->transform(), myPath, false);
            --depth;
            objectPath = myPath;
        }
        if (!forceInactive) o->setActive(active);
        return o;
    }

    // The second pass, to be run after every createObject call, when findObject can reach each
    // object of the file. Components added only as requirements are not queued and keep their
    // defaults. The first bad field throws, leaving the components after it unset.
    void setFields() {
        for (auto& p : pending_) {
            objectPath = p.objectPath;
            component = std::string(p.component->typeName());
            field.clear();
            const TypeInfo& type = *p.component->typeInfo();
            for (auto& [key, value] : p.entry->items()) {
                if (key == "type") continue;
                field = key;
                // "enabled" belongs to Behaviour and not to the type's registered fields, so it is
                // handled before the lookup; a registered field of that name would never be
                // reached from a file.
                if (key == "enabled") {
                    if (!p.component->isBehaviour()) fail("this component cannot be switched off");
                    bool enabled = true;
                    FieldTraits<bool>::read(enabled, value, *this);
                    static_cast<Behaviour*>(p.component)->setEnabled(enabled);
                    continue;
                }
                const FieldInfo* f = type.field(key);
                if (!f) fail("unknown field");
                // Fields declared as state have no read function, while hidden ones have one and
                // are refused all the same. This holds for --set too, whose values arrive through
                // the same entries.
                if (f->readOnly || f->hidden || !f->read) fail("this field is set by the game, not by the file");
                // Checked on the JSON before reading, so an out-of-range value never reaches the
                // component.
                if (f->range) checkRange(value, *f->range);
                f->read(*p.component, value, *this);
            }
        }
        pending_.clear();
    }

    // A number (or each number of a list) within a field's range; anything else is left to the
    // field's own reader.
    void checkRange(const Json& value, std::pair<float, float> range) {
        // Both bounds are inclusive. Against -1000000 to 1000000, [0, 5, 2000000] fails on its
        // third number, while a string passes here and is judged by the field's reader.
        auto inside = [&](const Json& v) {
            return !v.is_number() || (v.get<double>() >= range.first && v.get<double>() <= range.second);
        };
        bool ok = inside(value);
        if (value.is_array())
            for (auto& v : value) ok = ok && inside(v);
        if (!ok) fail("must be from " + rangeNumber(range.first) + " to " + rangeNumber(range.second) + ", got " + value.dump());
    }

private:
    // Seven digits print the coordinate limit as 1000000, where plain %g would give 1e+06, and
    // still show 0.1f as 0.1.
    static std::string rangeNumber(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", double(v));
        return buf;
    }

    Scene& scene_;
    std::vector<PendingFields> pending_;
};

// Finds the entry of an object by path within a list of object entries.
Json* findEntry(Json& objects, const std::string& path) {
    // For "Room/Door", head is "Room" and the search goes on for "Door" in that entry's children.
    // Without a slash, substr takes the whole path. The first entry with the right name decides,
    // and the result points into the document so that the caller can edit it in place.
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    if (!objects.is_array()) return nullptr;
    for (auto& o : objects) {
        if (!o.is_object() || !o.contains("name") || o["name"] != head) continue;
        if (slash == std::string::npos) return &o;
        if (!o.contains("children")) return nullptr;
        return findEntry(o["children"], path.substr(slash + 1));
    }
    return nullptr;
}

// Needs a document whose "objects" list has been checked. Overrides apply in order, so the later
// of two for the same field wins. An absent object only warns, but an absent component is an error
// and stops the read; an empty result means success.
std::string applyOverrides(Json& doc, const std::vector<FieldOverride>& overrides, const std::string& label) {
    for (auto& o : overrides) {
        std::string where = label + ": --set " + o.objectPath + "/" + o.component + "." + o.field;
        Json* entry = findEntry(doc["objects"], o.objectPath);
        if (!entry) {
            // Overrides hold for every scene of the run (the menu first, then the levels), and
            // a scene without the object is left as it is.
            Log::warning(where + ": no object '" + o.objectPath + "' in this scene; not applied");
            continue;
        }
        Json* comp = nullptr;
        // Only components written in the file are searched, so one that would be added as a
        // requirement cannot be overridden. Of several with the same type, the first is taken.
        if (entry->contains("components") && (*entry)["components"].is_array())
            for (auto& c : (*entry)["components"])
                if (c.is_object() && c.contains("type") && c["type"] == o.component) {
                    comp = &c;
                    break;
                }
        if (!comp) return where + ": '" + o.objectPath + "' has no " + o.component + " in the file";
        (*comp)[o.field] = o.value;
    }
    return {};
}

}  // namespace

// Declaring a key again replaces its check. The declaration must come before a scene that uses the
// key is read, as undeclared keys refuse the file.
void declareSetting(const std::string& key, SettingCheck check) { settingChecks()[key] = std::move(check); }

namespace {
// Kept among the scene's parts, so each scene has its own settings.
struct SceneSettings {
    Json values = Json::object();
};
}  // namespace

// The empty fallback is static so that the returned reference outlives the call. It is shared by
// the scenes without settings.
const Json& settings(const Scene& scene) {
    static const Json none = Json::object();
    const SceneSettings* s = scene.parts().find<SceneSettings>();
    return s ? s->values : none;
}

// Replaces the whole block; keys of the earlier one are not merged in.
void setSettings(Scene& scene, Json settings) { scene.parts().get<SceneSettings>().values = std::move(settings); }

std::string readSceneText(const std::string& text, const std::string& fileLabel, Scene& scene,
                          const std::vector<FieldOverride>& overrides) {
    // Declared ahead of the reader because the queued components point into it until setFields is
    // done.
    Json doc;
    try {
        doc = parseJson(text);
    } catch (const JsonTooDeep& e) {
        return fileLabel + ": " + e.what();
    } catch (const std::exception& e) {
        return fileLabel + ": not valid JSON: " + e.what();
    }
    if (!doc.is_object()) return fileLabel + ": a scene file must be a JSON object";
    for (auto& [key, value] : doc.items())
        if (key != "objects" && key != "settings") return fileLabel + ": unknown key \"" + key + "\"";
    if (!doc.contains("objects") || !doc["objects"].is_array()) return fileLabel + ": a scene needs an \"objects\" list";
    if (doc.contains("settings")) {
        if (!doc["settings"].is_object()) return fileLabel + ": \"settings\" must be an object";
        // All values are checked before the block is stored, so a refused one leaves the scene's
        // settings as they were.
        for (auto& [key, value] : doc["settings"].items()) {
            auto check = settingChecks().find(key);
            if (check == settingChecks().end()) return fileLabel + ": settings: unknown key \"" + key + "\"";
            if (auto error = check->second(value); !error.empty()) return fileLabel + ": settings: " + error;
        }
        setSettings(scene, doc["settings"]);
    }
    if (auto error = applyOverrides(doc, overrides, fileLabel); !error.empty()) return error;
    Reader reader(scene, fileLabel);
    try {
        for (auto& entry : doc["objects"]) reader.createObject(entry, nullptr, "", false);
        reader.setFields();
    } catch (const LoadError& e) {
        // A LoadError is returned as it stands; other exceptions know nothing of the file, so the
        // reader's current place is put in front.
        return e.what();
    } catch (const std::exception& e) {
        return reader.where() + ": " + e.what();
    }
    return {};
}

std::string readSceneFile(const std::string& file, Scene& scene, const std::vector<FieldOverride>& overrides) {
    std::string text;
    if (auto error = files::read(file, text); !error.empty()) return file + ": " + error;
    return readSceneText(text, file, scene, overrides);
}

namespace {
// The pose is in world space, while a scene file holds local values, and keys such as "path" are
// unknown to the reader: a dump cannot be loaded back as a scene.
Json dumpObject(const GameObject& o) {
    Json j;
    j["path"] = o.path();
    j["active"] = o.activeSelf();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["position"] = FieldTraits<Vec3>::write(o.transform()->position());
    j["rotation"] = FieldTraits<Vec3>::write(o.transform()->eulerAngles());
    Json comps = Json::array();
    for (auto& c : o.components()) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        Json cj;
        cj["type"] = std::string(c->typeName());
        if (c->isBehaviour()) cj["enabled"] = static_cast<const Behaviour*>(c.get())->enabled();
        Json fields = Json::object();
        // Hidden and read-only fields are included. Base fields come first, so where a derived
        // type reuses a name its value replaces the base's.
        if (c->typeInfo())
            for (const FieldInfo* f : c->typeInfo()->fields()) fields[f->name] = f->write(*c);
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

// Writes a flat list, each parent ahead of its children; the hierarchy survives only in the "path"
// values.
void dumpTree(const GameObject& o, Json& out) {
    out.push_back(dumpObject(o));
    for (Transform* child : o.transform()->children()) dumpTree(*child->gameObject(), out);
}
}  // namespace

Json dumpScene(const Scene& scene, PointerState pointer) {
    Json j;
    j["scene"] = scene.name();
    j["frame"] = Time::frameCount();
    j["time"] = roundForDump(Time::time());
    j["timeScale"] = roundForDump(Time::timeScale());
    j["pointer"] = {{"locked", pointer.locked}, {"visible", pointer.visible}};
    Json objects = Json::array();
    for (GameObject* root : scene.roots()) dumpTree(*root, objects);
    j["objects"] = std::move(objects);
    return j;
}

std::string writeDump(const Scene& scene, PointerState pointer, const std::string& file) {
    // Binary mode keeps the line ends as they are on Windows too, and an older dump is
    // overwritten.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return file + ": cannot be written";
    out << dumpScene(scene, pointer).dump(2) << "\n";
    if (!out) return file + ": cannot be written";
    return {};
}

// "Room/Door/Hinge.angle=45" gives object "Room/Door", component "Hinge", field "angle" and the
// number 45. The split is at the first '=', so the value may contain more of them. out is written
// only on success, error only on failure.
bool parseOverride(const std::string& text, FieldOverride& out, std::string& error) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        error = "--set needs PATH/Component.field=VALUE, got \"" + text + "\"";
        return false;
    }
    std::string lhs = text.substr(0, eq), rhs = text.substr(eq + 1);
    // Taking the last slash and the last dot lets object names contain dots, as in
    // "Lamp.001/Light.range=5". In "Lamp.001/Light=5" the last dot stands before the slash, so it
    // is refused for want of a field.
    size_t slash = lhs.rfind('/');
    size_t dot = lhs.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos || dot < slash || slash == 0 || dot == slash + 1 ||
        dot + 1 >= lhs.size()) {
        error = "--set needs PATH/Component.field=VALUE, got \"" + text + "\"";
        return false;
    }
    out.objectPath = lhs.substr(0, slash);
    out.component = lhs.substr(slash + 1, dot - slash - 1);
    out.field = lhs.substr(dot + 1);
    try {
        out.value = parseJson(rhs);
    } catch (...) {
        out.value = rhs;
    }
    return true;
}

}  // namespace sceneio

// Only the outer shape is checked at load; names, components and fields are checked each time the
// template is instantiated.
static JsonAssetLoader<Template> templateLoader([](const Json& json, Template& out) -> std::string {
    if (!json.is_object()) return "a template must be one object";
    out.object = json;
    return {};
});

// A null template, or no scene to put it in, gives null without a log line.
GameObject* instantiate(const Asset<Template>& object, Transform* parent) {
    if (!object) return nullptr;
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::activeScene();
    if (!scene) return nullptr;
    sceneio::Reader reader(*scene, object->path);
    std::string parentPath = parent ? parent->gameObject()->path() : "";
    // Counts the parent and its ancestors: under a scene root the template starts at depth 1.
    for (Transform* t = parent; t; t = t->parent()) ++reader.depth;
    // Still null if createObject throws, which is why the cleanup goes by reader.firstMade.
    GameObject* root = nullptr;
    try {
        // Built inactive so that no component wakes before its fields are set.
        root = reader.createObject(object->object, parent, parentPath, true);
        // Set before setFields, so a reference such as "Door/Handle" finds this instance's own
        // handle and not that of another Door in the scene.
        reader.templateRoot = root;
        reader.setFields();
    } catch (const std::exception& e) {
        Log::error(e.what());
        // Nothing of a refused template stays, however far it got.
        if (reader.firstMade) scene->destroy(reader.firstMade);
        return nullptr;
    }
    const Json& entry = object->object;
    root->setActive(!entry.contains("active") || !entry["active"].is_boolean() || entry["active"].get<bool>());
    return root;
}

}  // namespace sb
