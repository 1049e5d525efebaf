// In-process calls of the server's features on an annotated description: one snapshot of the
// text, and the request's parameters made from the marks.
#pragma once

#include "annotations.h"
#include "server/features.h"

#include <nlohmann/json.hpp>

#include <string>

struct FeatureFixture {
    explicit FeatureFixture(std::string_view marked,
                            fsm2cpp::PositionEncoding encoding = fsm2cpp::PositionEncoding::UTF16)
        : source(marked), snapshot(source.text(), encoding), encoding(encoding) {}

    using Handler = fsm2cpp::Json (*)(const fsm2cpp::Request&);

    // The feature's answer for the parameters, the textDocument added.
    fsm2cpp::Json call(Handler handler, fsm2cpp::Json params = fsm2cpp::Json::object()) const {
        params["textDocument"] = {{"uri", uri}};
        return handler(fsm2cpp::Request{params, uri, snapshot, cache});
    }
    // The answer of a feature that writes its result as JSON text, read back.
    fsm2cpp::Json callText(std::string (*handler)(const fsm2cpp::Request&),
                           fsm2cpp::Json params = fsm2cpp::Json::object()) const {
        params["textDocument"] = {{"uri", uri}};
        return fsm2cpp::Json::parse(handler(fsm2cpp::Request{params, uri, snapshot, cache}));
    }
    // The answer at a position.
    fsm2cpp::Json at(Handler handler, const fsm2cpp::ProtocolPosition& position,
                     fsm2cpp::Json params = fsm2cpp::Json::object()) const {
        params["position"] = fsm2cpp::toJson(position);
        return call(handler, params);
    }
    fsm2cpp::Json atPoint(Handler handler, const std::string& name = "",
                          fsm2cpp::Json params = fsm2cpp::Json::object()) const {
        return at(handler, source.point(name, encoding), params);
    }
    fsm2cpp::Json range(const std::string& name = "") const {
        return fsm2cpp::toJson(source.range(name, encoding));
    }

    const std::string uri = "file:///tmp/fsm-feature-test/door.fsm";
    Annotations source;
    fsm2cpp::Snapshot snapshot;
    fsm2cpp::PositionEncoding encoding;
    mutable fsm2cpp::DocumentCache cache;
};

// The ranges of a list of locations, edits or highlights, in order.
inline std::vector<fsm2cpp::Json> rangesOf(const fsm2cpp::Json& items) {
    std::vector<fsm2cpp::Json> ranges;
    for (const fsm2cpp::Json& item : items)
        ranges.push_back(item["range"]);
    return ranges;
}

inline std::vector<std::string> labelsOf(const fsm2cpp::Json& items) {
    std::vector<std::string> labels;
    for (const fsm2cpp::Json& item : items)
        labels.push_back(item.contains("label") ? item["label"] : item["name"]);
    return labels;
}
