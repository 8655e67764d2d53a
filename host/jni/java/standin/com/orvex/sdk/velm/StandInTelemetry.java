package com.orvex.sdk.velm;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.LinkedHashMap;
import java.util.Map;

/** Telemetry events as JSON lines: {"timeMs":..,"player":..,"event":..,"properties":{..}}. */
final class StandInTelemetry {
    private final Path path;

    StandInTelemetry(Path path) {
        this.path = path;
    }

    synchronized void track(String player, String name, String propertiesJson) {
        Map<String, Object> line = new LinkedHashMap<>();
        line.put("timeMs", System.currentTimeMillis());
        line.put("player", player);
        line.put("event", name);
        Map<String, Object> properties = StandInJson.parseObject(propertiesJson);
        // Properties that are not a JSON object are kept as text rather than lost.
        if (properties != null) line.put("properties", properties);
        else line.put("propertiesText", propertiesJson);
        try {
            Files.write(path, (StandInJson.dump(line) + "\n").getBytes(StandardCharsets.UTF_8), StandardOpenOption.CREATE,
                    StandardOpenOption.APPEND);
        } catch (IOException e) {
            OrvexSdkVelmBridge.log("cannot write telemetry to " + path);
        }
    }
}
