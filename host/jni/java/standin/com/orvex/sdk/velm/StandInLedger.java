package com.orvex.sdk.velm;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** Completed purchases the game has not finished, kept so that the next start delivers them again. */
final class StandInLedger {
    static final class Entry {
        final String transactionKey, clientPurchaseId, productId, rewardJson;

        Entry(String transactionKey, String clientPurchaseId, String productId, String rewardJson) {
            this.transactionKey = transactionKey;
            this.clientPurchaseId = clientPurchaseId;
            this.productId = productId;
            this.rewardJson = rewardJson;
        }
    }

    private final Path path;
    private final List<Entry> entries = new ArrayList<>();

    @SuppressWarnings("unchecked")
    StandInLedger(Path path) {
        this.path = path;
        String text = StandInFiles.read(path);
        if (text == null) return;
        Object doc;
        try {
            doc = StandInJson.parse(text);
        } catch (IllegalArgumentException e) {
            doc = null;
        }
        if (!(doc instanceof List)) {
            OrvexSdkVelmBridge.log("unfinished purchases in " + path + " cannot be read; starting empty");
            return;
        }
        for (Object item : (List<Object>) doc) {
            if (!(item instanceof Map)) continue;
            Map<String, Object> m = (Map<String, Object>) item;
            String key = text(m, "transactionKey");
            if (!key.isEmpty())
                entries.add(new Entry(key, text(m, "clientPurchaseId"), text(m, "productId"), text(m, "rewardJson")));
        }
    }

    List<Entry> entries() {
        return new ArrayList<>(entries);
    }

    void add(Entry entry) {
        entries.add(entry);
        save();
    }

    boolean remove(String transactionKey) {
        for (int i = 0; i < entries.size(); i++) {
            if (entries.get(i).transactionKey.equals(transactionKey)) {
                entries.remove(i);
                save();
                return true;
            }
        }
        return false;
    }

    private void save() {
        List<Object> doc = new ArrayList<>();
        for (Entry e : entries) {
            Map<String, Object> m = new LinkedHashMap<>();
            m.put("transactionKey", e.transactionKey);
            m.put("clientPurchaseId", e.clientPurchaseId);
            m.put("productId", e.productId);
            m.put("rewardJson", e.rewardJson);
            doc.add(m);
        }
        try {
            StandInFiles.write(path, StandInJson.dump(doc));
        } catch (IOException e) {
            OrvexSdkVelmBridge.log("cannot write unfinished purchases to " + path + ": " + e.getMessage());
        }
    }

    private static String text(Map<String, Object> m, String name) {
        String value = StandInJson.string(m, name);
        return value == null ? "" : value;
    }
}
