#pragma once
// Gives an asset field of another component the asset of the selected language: the entry's text
// in each language is the path of an asset under content/ (a voice clip for each language, say).
// The field is set as a scene file would set it, so a path that is wrong, or an asset of another
// kind, is logged and leaves the field as it was.
//
//   { "type": "LocalizeAssetEvent", "assetReference": { "table": "AudioLogs", "entry": "lab.voice" },
//     "target": { "object": "Recorder", "type": "AudioLogItem" }, "field": "voiceClip" }
#include <string>

#include "engine/data/TypeRegistry.h"
#include "engine/locale/LocalizeEvent.h"

namespace sb {

class LocalizeAssetEvent : public LocalizeEvent {
public:
    Ref<Component> target;  // the component whose field gets the asset
    std::string field;      // the name of that asset field

    const LocalizedString& assetReference() const { return reference(); }
    void setAssetReference(const LocalizedString& reference) { setReference(reference); }

    static void describe(TypeBuilder<LocalizeAssetEvent>& t);

protected:
    void apply(const std::string& path) override;
};

}  // namespace sb
